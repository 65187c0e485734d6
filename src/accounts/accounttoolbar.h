#pragma once

#include <QWidget>

class QToolButton;

// The white strip (Panel1) with the window's command buttons, 55 × 55 each, a 32 × 32
// picture above the caption.
class AccountToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit AccountToolbar(QWidget *parent = nullptr);

    QToolButton *button(const QString &objectName) const;

private:
    enum class Picture
    {
        New,
        Change,
        Copy,
        Save,
        Delete,
        Print,
        Detail,
        Exit,
        Export,
        Undo,
        Redo
    };

    void addButton(const QString &name, const QString &caption, Picture picture);
    static QPixmap draw(Picture picture);

    int m_count = 0;
};
