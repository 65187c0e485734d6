#pragma once

#include <QObject>
#include <QString>

class AccountTableModel;
class QToolButton;
class QWidget;

// 撤销 and 重做 in one bank's account window: steps of this session in the bank are taken back
// and done again through the session's undo list, the pending edits dropped first (as Esc
// drops them), the rows read again afterwards. Ctrl+Z and Ctrl+Y reach these when no editor is
// open (an open editor keeps them for its own text).
class AccountUndo : public QObject
{
    Q_OBJECT

public:
    AccountUndo(const QString &bankCode, AccountTableModel *accounts, QToolButton *undoButton,
                QToolButton *redoButton, QWidget *owner);
    // The statement-line rows, whose posts are steps too and which are read again after one.
    void setLines(AccountTableModel *lines);

    void undo();
    void redo();

signals:
    void rowsChanged(); // rows were put back or taken away: read them again

private:
    void setupButtons();
    void setupShortcuts();
    void follow(AccountTableModel *model);
    void run(bool forward);
    void updateButtons();

    const QString m_bankCode;
    AccountTableModel *m_accounts;
    AccountTableModel *m_lines = nullptr;
    QToolButton *m_undoButton;
    QToolButton *m_redoButton;
    QWidget *m_owner;
};
