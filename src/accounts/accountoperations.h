#pragma once

#include "accounts/freshaccount.h"

#include <QObject>
#include <QString>
#include <optional>

class AccountGrid;
class AccountRecords;
class AccountTableModel;
class FieldEditorPanel;
class QWidget;

// New, copy and delete as the account list window runs them: a pending edit posted first, the
// store's operation, then the window asked to read the list again with the account concerned
// current. Failures are shown to the user; the database is then as it was before.
class AccountOperations : public QObject
{
    Q_OBJECT

public:
    // Above this many rows a delete shows its progress.
    static constexpr int ProgressFrom = 1000;

    AccountOperations(const QString &bankCode, AccountTableModel *model, AccountGrid *grid,
                      FieldEditorPanel *panel, QWidget *owner);

    void newAccount();
    void copyAccount();
    // Every selected row (whole rows or the rows of selected cells), else the current one.
    void deleteAccount();

    // The open editors' values taken and the pending row posted, with the pending statement line
    // in the same transaction; false when a value or the table refused (the user has been told
    // why).
    bool postPending();
    // The account 新增 added, left untouched, goes again: at once on Esc or 退出, and once the
    // list has settled when another row became current.
    void backOutOfNewAccount();
    void leftRow(int current);
    // 保存 on it keeps it, even empty: the clerk chose so.
    void keepNewAccount() { m_fresh.reset(); }

    // The statement-line grid whose pending line goes with the account's.
    void setLineGrid(AccountGrid *lines) { m_lines = lines; }

signals:
    void showAccountRequested(qint64 key); // make this account current (the list holds it)
    void editRequested();                  // switch the field editors into edit mode

private:
    AccountRecords records() const;
    bool confirmDelete(const QList<int> &rows, const QList<qint64> &keys);
    QString accountLabel(int row) const;
    bool joinList(qint64 rowid);
    void pushAdded(qint64 rowid, const QString &label); // for undo
    qint64 keyAfterDelete(const QList<int> &rows) const;
    void backOut(const std::optional<FreshAccount> &fresh);
    bool isFresh(int row) const;

    const QString m_bankCode;
    AccountTableModel *m_model;
    AccountGrid *m_lines = nullptr;
    AccountGrid *m_grid;
    FieldEditorPanel *m_panel;
    QWidget *m_owner;
    std::optional<FreshAccount> m_fresh;
};
