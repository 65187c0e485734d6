#pragma once

#include <QObject>
#include <QString>

class AccountGrid;
class AccountTableModel;
class StatementLineRecords;
class QWidget;

// New and delete of statement lines as the statement-line grid runs them: the pending line
// posted first, the store's step, then the grid's rows kept in step by key. Failures are shown
// to the user; the table is then as it was.
class StatementLineOperations : public QObject
{
    Q_OBJECT

public:
    StatementLineOperations(const QString &bankCode, AccountGrid *grid, QWidget *owner);

    // A line of the account whose lines the grid shows, current and ready to edit.
    void addLine();
    // The selected lines (whole rows or the rows of selected cells), else the current one.
    void deleteLines();

signals:
    void linesChanged(); // lines added or deleted: the totals are out of date

private:
    bool accountNumber(qint64 *number) const;
    bool confirmDelete(const QList<int> &rows) const;
    QString lineLabel(int row) const;
    StatementLineRecords records() const;

    const QString m_bankCode;
    AccountGrid *m_grid;
    QWidget *m_owner;
};
