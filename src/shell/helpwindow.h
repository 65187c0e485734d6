#pragma once

#include <QDialog>

class QTextBrowser;

// 帮助: what the windows do, the keys, and where the data and settings are.
class HelpWindow : public QDialog
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);

    static QString text(); // the help as HTML, with this start's folders

private:
    void setupWindow();
    void setupText();
    void setupButtons();

    QTextBrowser *m_text = nullptr;
};
