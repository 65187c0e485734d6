#pragma once

#include "store/sqldialect.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class ChangeHistory;
class QSqlDatabase;

// New, copy and delete of one bank's accounts. An account is its row in the account table, its
// statement lines and its money-settings row, tied by indexID; each operation changes all of
// them in one transaction or none of them. Failures roll back and throw AppError. Several
// clerks may work on one bank at once: numbers stay unique, and an operation given up for
// another one it got in the way of is run again a few times.
class AccountRecords
{
public:
    // Account numbers are 32-bit: the largest one an operation hands out.
    static constexpr qint64 MaxNumber = 2147483647;

    struct Added
    {
        qint64 rowid = -1;
        qint64 number = 0;
    };

    AccountRecords(QString connectionName, QString bankCode);

    // An empty account with its money-settings row. With an ID column the operation numbers
    // it (largest whole-number indexID + 1), else the table does.
    Added createAccount();
    // The account numbered oldNumber under a new number, with its statement lines and this
    // bank's money settings.
    Added copyAccount(qint64 oldNumber);
    // The row with its statement lines and this bank's money settings.
    void deleteAccount(qint64 rowid);
    // Several rows so, all in one transaction; progress(done) is called as rows go.
    void deleteAccounts(const QList<qint64> &rowids,
                        const std::function<void(int done)> &progress = {});
    // An account just added, removed again with its money settings while it holds exactly the
    // values it was added with (the fields given) and owns no statement line; false when it was
    // kept, another clerk having filled it in, say.
    bool removeUntouched(const Added &added, const QStringList &fields, const QVariantList &values);
    // How many statement lines the accounts in these rows own, in one round trip to a server
    // when the account table's row key (as the account list has it) is given.
    qint64 statementLineCount(const QList<qint64> &rowids, const QString &rowKey = {}) const;

    // The history rows the last deleteAccounts() wrote (ids first..last), and the numbers of
    // the accounts it deleted: what an undo brings back.
    struct DeletedHistory
    {
        qint64 first = 0;
        qint64 last = -1;
        QList<qint64> numbers;
    };
    const DeletedHistory &lastDeleted() const { return m_history; }

private:
    static const SqlDialect &dialect(const QSqlDatabase &db);
    QString rowKey(const QSqlDatabase &db) const; // of the account table
    static qint64 keyOf(const SqlDialect::Inserted &inserted);
    bool hasIdColumn(QSqlDatabase &db) const;
    // Taken before nextNumber(): one clerk at a time numbers the bank's accounts.
    void lockNumbering(QSqlDatabase &db) const;
    void keepSource(QSqlDatabase &db, qint64 oldNumber) const;
    qint64 nextNumber(QSqlDatabase &db) const;
    qint64 numberOfRow(QSqlDatabase &db, qint64 rowid) const;
    void deleteRow(QSqlDatabase &db, ChangeHistory &history, const QString &key, qint64 rowid);
    // Gives how many lines it copied.
    qint64 copyLinesAndMoney(QSqlDatabase &db, qint64 oldNumber, qint64 newNumber) const;
    void recordInsert(QSqlDatabase &db, const Added &added, const QString &note) const;

    QString m_connection;
    QString m_bankCode;
    DeletedHistory m_history;
};
