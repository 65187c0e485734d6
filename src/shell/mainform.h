#pragma once

#include <QMainWindow>

class QToolButton;

// The program's first window: the bank catalogue and the last bank used.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget *parent = nullptr);

    QToolButton *lastUseButton() const { return m_lastUseButton; }

private:
    void setupWindow();
    void setupCommandColumn();
    void FormCreate();
    void configureConnections();
    void readLastBank();

    QToolButton *m_lastUseButton = nullptr;
};
