#pragma once

#include <QDialog>

class QLabel;

// Shown while a call to the database has waited for a while: what it waits for, and 取消. The
// dispatcher holds back all other input meanwhile.
class WaitDialog : public QDialog
{
    Q_OBJECT

public:
    // Has every long wait of the dispatcher shown by a dialog of this kind.
    static void install();

    WaitDialog(QWidget *owner, bool onServer);
    // What it waits for, placed over the window that waits.
    void setupFor(bool onServer, QWidget *over);

private:
    static QString waitText(bool onServer);
    void setupText(bool onServer);
    void setupButton();
    void reject() override; // Esc and the window's close are 取消 too

    QLabel *m_text = nullptr;
};
