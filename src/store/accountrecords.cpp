/*
 * Creates, copies and deletes one bank's accounts, each inside inRetriedTransaction, so the
 * account row, its money-settings row and its statement lines change together. The lambdas reset
 * what they build, because a retry runs them again. With an ID column in the account table, the
 * code numbers accounts itself: it takes the numbering lock, reads the largest indexID and adds
 * one. Without one, it reads back the indexID the table gave. Every insert and delete is written
 * to ChangeHistory, and deleted rows are recorded before they go, so an undo can bring them back.
 */
#include "store/accountrecords.h"

#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/changehistory.h"
#include "store/columnfacts.h"
#include "store/connection.h"
#include "store/onetripquery.h"
#include "store/sqldialect.h"
#include "store/statements.h"
#include "store/storefault.h"
#include "store/tablenames.h"
#include "store/transaction.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Compared without regard to case. When ID is present, indexID is handed out here, and ID is left
// out of every copied column list.
const QString IdField = QStringLiteral("ID");
const QString NumberField = QStringLiteral("indexID");
const QString MoneyTable = QStringLiteral("T_MoneyConfig");

// The columns an INSERT may name, in table order: generated and hidden ones are left out.
QStringList insertableColumns(QSqlDatabase &db, const QString &table)
{
    // Columns come from ColumnFacts in the order it reports them; only those it marks insertable
    // are kept.
    QStringList names;
    for (const ColumnFact &column : ColumnFacts::read(db, table)) {
        if (column.insertable())
            names << column.name;
    }
    // A table with no insertable column is reported as missing.
    if (names.isEmpty())
        throw AppError(QStringLiteral("找不到表 %1。").arg(table));
    return names;
}

bool hasColumn(const QStringList &columns, const QString &name)
{
    return columns.contains(name, Qt::CaseInsensitive);
}

// By whole name, so OLDINDEXID stays when INDEXID goes.
QStringList without(const QStringList &columns, const QString &name)
{
    QStringList kept;
    for (const QString &column : columns) {
        if (column.compare(name, Qt::CaseInsensitive) != 0)
            kept << column;
    }
    return kept;
}

// Goes through text, so a number stored as text (" 42 ") counts too. Null, empty or "4.5" give
// false, and *number is then 0 after a failed parse.
bool wholeNumber(const QVariant &value, qint64 *number)
{
    if (value.isNull())
        return false;
    bool ok = false;
    *number = value.toString().trimmed().toLongLong(&ok);
    return ok;
}

// Checks only the upper end: MaxNumber itself passes, MaxNumber + 1 throws and rolls the operation
// back.
void checkRange(qint64 number)
{
    if (number > AccountRecords::MaxNumber)
        throw AppError(
            QStringLiteral("用户编号将超过 %1，无法再编号。").arg(AccountRecords::MaxNumber));
}
} // namespace

AccountRecords::AccountRecords(QString connectionName, QString bankCode)
    : m_connection(std::move(connectionName)), m_bankCode(std::move(bankCode))
{
}

AccountRecords::Added AccountRecords::createAccount()
{
    QSqlDatabase db = Connection::open(m_connection);
    // Everything in the lambda runs again on a retry, so nothing from a failed try is kept.
    return inRetriedTransaction(db, [&] {
        const bool numbered = hasIdColumn(db);
        // Taken before the largest number is read, so two clerks cannot both read 41 and both hand
        // out 42.
        if (numbered)
            lockNumbering(db);
        const QString key = rowKey(db);
        Added added;
        QSqlQuery insert =
            BoundQuery::run(db, Statements::insertAccount(dialect(db), m_bankCode, key));
        added.rowid = keyOf(dialect(db).inserted(insert));
        if (numbered) {
            // Still under the numbering lock. With a largest indexID of 41, the new row gets 42
            // and is updated by its row key.
            added.number = nextNumber(db);
            BoundQuery::run(db, Statements::setAccountNumber(dialect(db), m_bankCode, key,
                                                             added.rowid, added.number));
        } else {
            // Without ID the table supplies indexID. It is read back by row key and must be a
            // whole number within MaxNumber.
            added.number = numberOfRow(db, added.rowid);
        }
        // The money row is keyed by the account number, so it can only be written once that number
        // is known.
        BoundQuery::run(db, Statements::insertMoneyConfig(dialect(db), m_bankCode, added.number));
        recordInsert(db, added, QStringLiteral("新增"));
        return added;
    });
}

AccountRecords::Added AccountRecords::copyAccount(qint64 oldNumber)
{
    QSqlDatabase db = Connection::open(m_connection);
    return inRetriedTransaction(db, [&] {
        // The column list decides both whether the copy is numbered here and which columns the
        // INSERT names.
        const QStringList columns = insertableColumns(db, TableNames::accountTable(m_bankCode));
        const bool numbered = hasColumn(columns, IdField);
        if (numbered)
            lockNumbering(db);
        // After the numbering lock, before anything of the source is read.
        keepSource(db, oldNumber);
        const QString key = rowKey(db);
        Added added;
        SqlStatement copy;
        // With ID, every column but ID is copied and indexID gets the new number. Without ID,
        // every column but indexID is copied, leaving the number to the table.
        if (numbered) {
            // The numbered copy writes the new number into indexID, so that column must exist.
            if (!hasColumn(columns, NumberField))
                throw AppError(QStringLiteral("表 %1 没有 indexID 列。")
                                   .arg(TableNames::accountTable(m_bankCode)));
            added.number = nextNumber(db);
            copy = Statements::copyAccount(dialect(db), m_bankCode, key, without(columns, IdField),
                                           NumberField, added.number, oldNumber);
        } else {
            copy = Statements::copyAccount(dialect(db), m_bankCode, key,
                                           without(columns, NumberField), {}, 0, oldNumber);
        }
        QSqlQuery query = BoundQuery::run(db, copy);
        // The copy selects by oldNumber, so rows tells how many accounts carried that number.
        const SqlDialect::Inserted copied = dialect(db).inserted(query);
        // Numbers are meant to be unique; with two rows under one, which one is meant?
        if (copied.rows == 0)
            throw AppError(QStringLiteral("找不到编号为 %1 的用户。").arg(oldNumber));
        if (copied.rows > 1)
            throw AppError(
                QStringLiteral("编号为 %1 的用户不止一个，无法确定复制哪一个。").arg(oldNumber));
        added.rowid = keyOf(copied);
        // The table numbered the copy, so the number is read back as for a new account.
        if (!numbered)
            added.number = numberOfRow(db, added.rowid);
        // Lines and the money row move to the new number only once it is known.
        const qint64 lines = copyLinesAndMoney(db, oldNumber, added.number);
        recordInsert(db, added,
                     QStringLiteral("复制自用户 %1，明细 %2 条").arg(oldNumber).arg(lines));
        return added;
    });
}

void AccountRecords::deleteAccount(qint64 rowid)
{
    deleteAccounts({rowid});
}

void AccountRecords::deleteAccounts(const QList<qint64> &rowids,
                                    const std::function<void(int done)> &progress)
{
    QSqlDatabase db = Connection::open(m_connection);
    // Cleared before the transaction, so a failed delete leaves an empty record rather than an
    // earlier one's.
    m_history = {};
    inRetriedTransaction(db, [&] {
        // A retry starts the number list again; otherwise numbers from the rolled-back try would
        // be listed twice.
        m_history.numbers.clear();
        const QString key = rowKey(db);
        ChangeHistory history(db);
        // History ids are taken as running on: if the last id is 120, this delete's rows start at
        // 121 and end at whatever the last id is after the loop.
        m_history.first = history.lastId() + 1;
        for (int i = 0; i < rowids.size(); ++i) {
            deleteRow(db, history, key, rowids.at(i));
            // Called every 100 rows and on the last one: 250 rows report 100, 200 and 250.
            if (progress && ((i + 1) % 100 == 0 || i + 1 == rowids.size()))
                progress(i + 1);
        }
        m_history.last = history.lastId();
        return true;
    });
}

bool AccountRecords::removeUntouched(const Added &added, const QStringList &fields,
                                     const QVariantList &values)
{
    QSqlDatabase db = Connection::open(m_connection);
    return inRetriedTransaction(db, [&] {
        // The history keeps what goes, as for any delete; nothing when nothing goes.
        ChangeHistory history(db);
        // The statement carries the row key, number and the given field values as conditions, so
        // nothing is removed when any of them differs.
        const SqlStatement account = Statements::deleteUntouchedAccount(
            dialect(db), m_bankCode, rowKey(db), added.rowid, added.number, fields, values);
        // Recorded before the delete runs, while the rows the statement matches are still there to
        // be kept.
        history.recordDeletion(m_bankCode, TableNames::accountTable(m_bankCode), rowKey(db),
                               account);
        const QSqlQuery removed = BoundQuery::run(db, account);
        // No row matched: the account was changed or filled, and false is returned without
        // throwing. More than one throws, rolling everything back.
        if (removed.numRowsAffected() != 1) {
            if (removed.numRowsAffected() > 1)
                throw AppError(QStringLiteral("Untouched account removal hit several rows"));
            return false;
        }
        // The money row goes only after exactly one account row went.
        const SqlStatement money =
            Statements::deleteMoneyConfig(dialect(db), m_bankCode, added.number);
        history.recordDeletion(m_bankCode, MoneyTable, dialect(db).rowKey(db, MoneyTable), money);
        BoundQuery::run(db, money);
        return true;
    });
}

qint64 AccountRecords::statementLineCount(const QList<qint64> &rowids, const QString &key) const
{
    QSqlDatabase db = Connection::open(m_connection);
    // An empty key is looked up first, costing a query of its own before the count.
    QSqlQuery query = OneTripQuery::run(
        db, Statements::countStatementLines(dialect(db), m_bankCode,
                                            key.isEmpty() ? rowKey(db) : key, rowids));
    // No result row counts as 0 lines.
    return query.next() ? query.value(0).toLongLong() : 0;
}

void AccountRecords::deleteRow(QSqlDatabase &db, ChangeHistory &history, const QString &key,
                               qint64 rowid)
{
    QVariant value;
    {
        // Scoped so this query is finished before the same connection runs the deletes.
        QSqlQuery query = BoundQuery::run(
            db, Statements::accountNumberToDelete(dialect(db), m_bankCode, key, rowid));
        // One row gone since the list was read throws and rolls back every row of the batch.
        if (!query.next())
            throw AppError(QStringLiteral("所选用户已不在表中。"));
        value = query.value(0);
    }
    // Each row goes to the history whole, so that it can be brought back.
    const SqlStatement account = Statements::deleteAccount(m_bankCode, key, rowid);
    // Recorded before the delete, while the row is still there to be copied.
    history.recordDeletion(m_bankCode, TableNames::accountTable(m_bankCode), key, account);
    BoundQuery::run(db, account);
    // A row without a number owns no lines and no money settings.
    qint64 number = 0;
    // Money and lines are found by number: a null or non-whole indexID ("abc") skips both and
    // leaves the number out of m_history.numbers.
    if (wholeNumber(value, &number)) {
        m_history.numbers << number;
        const SqlStatement money = Statements::deleteMoneyConfig(dialect(db), m_bankCode, number);
        history.recordDeletion(m_bankCode, MoneyTable, dialect(db).rowKey(db, MoneyTable), money);
        BoundQuery::run(db, money);
        const SqlStatement lines =
            Statements::deleteStatementLines(dialect(db), m_bankCode, number);
        const QString linesTable = TableNames::statementLineTable(m_bankCode);
        history.recordDeletion(m_bankCode, linesTable, dialect(db).rowKey(db, linesTable), lines);
        BoundQuery::run(db, lines);
    }
}

// An insert's history row names the row key and account number; newValue carries the note ("新增" or
// the copy's source and line count) rather than a field value.
void AccountRecords::recordInsert(QSqlDatabase &db, const Added &added, const QString &note) const
{
    ChangeHistory::Row change;
    change.bank = m_bankCode;
    change.table = TableNames::accountTable(m_bankCode);
    change.key = added.rowid;
    change.account = added.number;
    change.newValue = note;
    ChangeHistory(db).recordInsert(change);
}

const SqlDialect &AccountRecords::dialect(const QSqlDatabase &db)
{
    return SqlDialect::of(db);
}

// Asked of the dialect on each call, for the account table of this bank.
QString AccountRecords::rowKey(const QSqlDatabase &db) const
{
    return dialect(db).rowKey(db, TableNames::accountTable(m_bankCode));
}

// When the driver cannot report the new row's key, the operation throws and its insert is rolled
// back.
qint64 AccountRecords::keyOf(const SqlDialect::Inserted &inserted)
{
    if (!inserted.key)
        throw AppError(QStringLiteral("新增的用户找不到了。"));
    return *inserted.key;
}

// Reads the column list on each call.
bool AccountRecords::hasIdColumn(QSqlDatabase &db) const
{
    return hasColumn(insertableColumns(db, TableNames::accountTable(m_bankCode)), IdField);
}

void AccountRecords::lockNumbering(QSqlDatabase &db) const
{
    // A dialect with no numbering lock gives nothing, and nothing is run.
    if (const auto lock = dialect(db).lockNumbering(TableNames::accountTable(m_bankCode)))
        BoundQuery::run(db, *lock);
}

// The account copied, with its lines and money row, stays as it is until the copy is done: a
// clerk deleting it meanwhile waits, or has deleted it and the copy finds nothing.
void AccountRecords::keepSource(QSqlDatabase &db, qint64 oldNumber) const
{
    // Only dialects with a share-lock clause lock the source; with none, nothing is run here.
    if (!dialect(db).lockForShare().isEmpty())
        BoundQuery::run(db, Statements::keepAccountsNumbered(dialect(db), m_bankCode, oldNumber));
}

qint64 AccountRecords::nextNumber(QSqlDatabase &db) const
{
    // An empty table or a null maximum leaves largest at 0, so the first account is numbered 1.
    QSqlQuery query = BoundQuery::run(db, Statements::maxAccountNumber(dialect(db), m_bankCode));
    qint64 largest = 0;
    if (query.next() && !query.value(0).isNull())
        largest = query.value(0).toLongLong();
    checkRange(largest + 1);
    return largest + 1;
}

qint64 AccountRecords::numberOfRow(QSqlDatabase &db, qint64 rowid) const
{
    QSqlQuery query =
        BoundQuery::run(db, Statements::accountNumber(dialect(db), m_bankCode, rowKey(db), rowid));
    qint64 number = 0;
    // A missing row, null indexID or a non-whole value all throw: the new account cannot be used
    // without a number.
    if (!query.next() || !wholeNumber(query.value(0), &number))
        throw AppError(QStringLiteral("表 %1 没有给新用户编号（indexID 为空）。")
                           .arg(TableNames::accountTable(m_bankCode)));
    checkRange(number);
    return number;
}

qint64 AccountRecords::copyLinesAndMoney(QSqlDatabase &db, qint64 oldNumber, qint64 newNumber) const
{
    bool found = false;
    qint64 copied = 0;
    {
        // Each table is probed for one source row first, so its column list is read only when
        // there is something to copy.
        QSqlQuery first =
            BoundQuery::run(db, Statements::firstStatementLine(dialect(db), m_bankCode, oldNumber));
        found = first.next();
    }
    if (found) {
        const QStringList columns =
            insertableColumns(db, TableNames::statementLineTable(m_bankCode));
        // Only the line count is returned; the money row's copy is not counted.
        copied = BoundQuery::run(db, Statements::copyStatementLines(dialect(db), m_bankCode,
                                                                    without(columns, IdField),
                                                                    newNumber, oldNumber))
                     .numRowsAffected();
    }
    {
        QSqlQuery first = BoundQuery::run(db, Statements::firstMoneyConfig(dialect(db), oldNumber));
        found = first.next();
    }
    if (found) {
        const QStringList columns = insertableColumns(db, MoneyTable);
        BoundQuery::run(db, Statements::copyMoneyConfig(dialect(db), m_bankCode,
                                                        without(columns, IdField), newNumber,
                                                        oldNumber));
    }
    return copied;
}
