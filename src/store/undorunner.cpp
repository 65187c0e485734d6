/*
 * Carries out the inverse of one undo step on the named connection and returns the step that
 * reverses it again, which redo runs. takeBack picks the path by kind. Edits and groups go through
 * restoreFieldsIn, which locks the row, checks every field still holds its after value, writes the
 * before values and records each change. Added rows are deleted through the record classes, whose
 * lastDeleted range becomes the returned Remove step. Removed rows are reinserted from history
 * rows first..last by insertFromHistory, after keysWhere checks; the refusals are thrown before
 * any write in their path.
 */
#include "store/undorunner.h"

#include "store/accountrecords.h"
#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/changehistory.h"
#include "store/columnfacts.h"
#include "store/connection.h"
#include "store/historystatements.h"
#include "store/rowconflict.h"
#include "store/sqldialect.h"
#include "store/statementlinerecords.h"
#include "store/statements.h"
#include "store/storedvalue.h"
#include "store/tablenames.h"
#include "store/transaction.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Shared money-settings table; its rows are told apart by F_BankCode, so bringBackAccounts filters
// on the bank.
const QString MoneyTable = QStringLiteral("T_MoneyConfig");

// why is a fragment ending in a comma, spliced into the fixed sentence that says nothing was
// undone; the kind Refused marks a step that can no longer be taken back.
AppError refused(const QString &why)
{
    return AppError(QStringLiteral("没有撤销：%1没有改动任何记录。").arg(why), {},
                    AppError::Kind::Refused);
}

// Only columns ColumnFacts marks insertable are named in the restore statement.
QStringList insertable(QSqlDatabase &db, const QString &table)
{
    QStringList names;
    for (const ColumnFact &column : ColumnFacts::read(db, table)) {
        if (column.insertable())
            names << column.name;
    }
    return names;
}

// Text for an IN list: {7, 12} gives "7,12"; QString::number leaves only digits and a minus sign
// in the SQL.
QString numberList(const QList<qint64> &numbers)
{
    QStringList texts;
    for (qint64 number : numbers)
        texts << QString::number(number);
    return texts.join(QLatin1Char(','));
}

// Any driver but QSQLITE counts as a server; the flag picks the form of the restore statement.
bool isServer(const QSqlDatabase &db)
{
    return db.driverName() != QLatin1String("QSQLITE");
}
} // namespace

UndoRunner::UndoRunner(QString connectionName) : m_connection(std::move(connectionName)) {}

UndoStep UndoRunner::takeBack(const UndoStep &step)
{
    switch (step.kind) {
    case UndoStep::Kind::Edit:
        return restoreFields(step);
    case UndoStep::Kind::Group:
        return restoreGroup(step);
    case UndoStep::Kind::Add:
        return removeAdded(step);
    case UndoStep::Kind::Remove:
        // step.lines tells whether one account's lines or whole accounts were removed.
        return step.lines ? bringBackLines(step) : bringBackAccounts(step);
    }
    return {};
}

// The fields go back only while each still holds what the step left in it: a field someone
// else has changed since is theirs now.
UndoStep UndoRunner::restoreFields(const UndoStep &step)
{
    QSqlDatabase db = Connection::open(m_connection);
    return inRetriedTransaction(db, [&] { return restoreFieldsIn(db, step); });
}

UndoStep UndoRunner::restoreGroup(const UndoStep &step)
{
    QSqlDatabase db = Connection::open(m_connection);
    // Copied so kind Group, bank and label carry over; only parts is rebuilt.
    UndoStep back = step;
    inRetriedTransaction(db, [&] {
        // Cleared at the start of each run of the lambda, so parts never keeps entries from an
        // earlier run.
        back.parts.clear();
        // Last made, first taken back; the step back takes them in the other order.
        for (auto part = step.parts.crbegin(); part != step.parts.crend(); ++part)
            back.parts.push_back(restoreFieldsIn(db, *part));
        return true;
    });
    // Parts A,B,C are undone C,B,A and back holds C',B',A'; redo walks that in reverse, A' then B'
    // then C', the original order.
    return back;
}

UndoStep UndoRunner::restoreFieldsIn(QSqlDatabase &db, const UndoStep &step)
{
    const SqlDialect &dialect = SqlDialect::of(db);
    {
        // The row is found by the dialect's row key and read with the dialect's lock clause, so
        // the check and the update see the same row.
        const QString rowKey = dialect.rowKey(db, step.table);
        SqlStatement read = Statements::accountRows(step.table, rowKey, {step.key});
        read.text += dialect.lockForUpdate();
        QSqlQuery query = BoundQuery::run(db, read);
        // The row is gone; refused before anything is written.
        if (!query.next())
            throw refused(QStringLiteral("这条记录已被删除，"));
        const QSqlRecord record = query.record();
        QStringList changed, names;
        QVariantList values;
        QList<QVariant> stored;
        for (const UndoStep::Field &field : step.fields) {
            // Driver values pass through StoredValue::fromDriver before the comparison and before
            // going into the history as old values.
            const QVariant now = StoredValue::fromDriver(query.value(record.indexOf(field.name)));
            if (!RowConflict::isSame(field.kind, now, field.after))
                changed << field.name;
            stored << now;
            names << field.name;
            // Boolean before values are written in the dialect's yes/no form, e.g. 1 becomes
            // dialect.yesNo(true); a null stays null.
            values << (field.kind == FieldKind::Boolean && !field.before.isNull()
                           ? dialect.yesNo(field.before.toInt() != 0)
                           : field.before);
        }
        QVariant account;
        // indexID, when the table has that column and the row holds a value, goes into every
        // history row; otherwise account stays an invalid QVariant.
        const int number = record.indexOf(QStringLiteral("indexID"));
        if (number >= 0 && !query.isNull(number))
            account = query.value(number).toLongLong();
        // Releases the select before the update runs on the same connection.
        query.finish();
        // One changed field refuses the whole step; all changed names are listed, joined with 、.
        if (!changed.isEmpty())
            throw refused(
                QStringLiteral("%1已被其他人改过，").arg(changed.join(QStringLiteral("、"))));
        BoundQuery::run(
            db, Statements::updateAccountRow(dialect, step.table, rowKey, names, values, step.key));
        // One history row per field: old value as found in the row, new value the restored before.
        ChangeHistory history(db);
        for (int i = 0; i < step.fields.size(); ++i) {
            ChangeHistory::Row row;
            row.bank = step.bank;
            row.table = step.table;
            row.key = step.key;
            row.account = account;
            row.field = step.fields.at(i).name;
            row.oldValue = stored.at(i);
            row.newValue = step.fields.at(i).before;
            history.recordUpdate(row);
        }
    }
    // Same row with before and after swapped, so redo writes the after values and expects to find
    // the before values.
    UndoStep back = step;
    for (UndoStep::Field &field : back.fields)
        std::swap(field.before, field.after);
    return back;
}

UndoStep UndoRunner::removeAdded(const UndoStep &step)
{
    // Undoing an addition is a delete; the Remove step keeps the history range lastDeleted
    // reports, and for accounts their numbers, so redo can reinsert them.
    UndoStep back;
    back.kind = UndoStep::Kind::Remove;
    back.bank = step.bank;
    back.lines = step.lines;
    back.account = step.account;
    if (step.lines) {
        StatementLineRecords records(m_connection, step.bank);
        records.deleteLines(step.keys, step.account);
        back.first = records.lastDeleted().first;
        back.last = records.lastDeleted().last;
    } else {
        AccountRecords records(m_connection, step.bank);
        records.deleteAccounts(step.keys);
        back.first = records.lastDeleted().first;
        back.last = records.lastDeleted().last;
        back.numbers = records.lastDeleted().numbers;
    }
    return back;
}

// The accounts come back with their numbers, lines and money rows, unless one of the numbers
// has been taken since: checked under the numbering lock, so no clerk takes one meanwhile.
UndoStep UndoRunner::bringBackAccounts(const UndoStep &step)
{
    QSqlDatabase db = Connection::open(m_connection);
    const SqlDialect &dialect = SqlDialect::of(db);
    const QString accounts = TableNames::accountTable(step.bank);
    const QString lines = TableNames::statementLineTable(step.bank);
    // Rows without a number own nothing and cannot be told apart in the history.
    if (step.numbers.isEmpty())
        throw refused(QStringLiteral("删除的用户没有编号，"));
    UndoStep back;
    back.kind = UndoStep::Kind::Add;
    back.bank = step.bank;
    inRetriedTransaction(db, [&] {
        // lockNumbering may give no statement for a dialect; when it does, it runs before the
        // checks so they and the inserts happen under it.
        if (const auto lock = dialect.lockNumbering(accounts))
            BoundQuery::run(db, *lock);
        const QString taken =
            QStringLiteral("indexID IN (") + numberList(step.numbers) + QLatin1Char(')');
        // Any number in use in accounts, lines or this bank's money rows refuses them all: numbers
        // 7,12 with a line at indexID 12 brings back neither.
        if (!keysWhere(db, accounts, taken, {}).isEmpty() ||
            !keysWhere(db, lines, taken, {}).isEmpty() ||
            !keysWhere(db, MoneyTable, QStringLiteral("F_BankCode=? AND ") + taken, {step.bank})
                 .isEmpty())
            throw refused(QStringLiteral("编号 %1 中已有编号被其他用户、明细或费用设置占用，")
                              .arg(numberList(step.numbers)));
        // Accounts, then money rows, then lines, each from history rows first..last, limited to
        // these numbers.
        insertFromHistory(db, step, accounts, step.numbers);
        insertFromHistory(db, step, MoneyTable, step.numbers);
        insertFromHistory(db, step, lines, step.numbers);
        ChangeHistory history(db);
        for (qint64 number : step.numbers) {
            // The inserted rows' keys are looked up by number; each is recorded as an insert and
            // goes into back.keys for redo to delete.
            for (qint64 key : keysWhere(db, accounts, QStringLiteral("indexID=?"), {number})) {
                back.keys << key;
                ChangeHistory::Row row;
                row.bank = step.bank;
                row.table = accounts;
                row.key = key;
                row.account = number;
                row.newValue = QStringLiteral("撤销删除");
                history.recordInsert(row);
            }
        }
        return true;
    });
    return back;
}

UndoStep UndoRunner::bringBackLines(const UndoStep &step)
{
    QSqlDatabase db = Connection::open(m_connection);
    const QString accounts = TableNames::accountTable(step.bank);
    const QString lines = TableNames::statementLineTable(step.bank);
    UndoStep back;
    back.kind = UndoStep::Kind::Add;
    back.bank = step.bank;
    back.lines = true;
    back.account = step.account;
    inRetriedTransaction(db, [&] {
        // Lines need their account; refused when no account row holds step.account.
        if (keysWhere(db, accounts, QStringLiteral("indexID=?"), {step.account}).isEmpty())
            throw refused(QStringLiteral("这些明细的用户已被删除，"));
        // Keys already there, so only rows the restore added are recorded and returned: {3,4}
        // before and {3,4,9,10} after gives 9 and 10.
        const QList<qint64> before =
            keysWhere(db, lines, QStringLiteral("indexID=?"), {step.account});
        insertFromHistory(db, step, lines, {step.account});
        ChangeHistory history(db);
        for (qint64 key : keysWhere(db, lines, QStringLiteral("indexID=?"), {step.account})) {
            if (before.contains(key))
                continue;
            back.keys << key;
            ChangeHistory::Row row;
            row.bank = step.bank;
            row.table = lines;
            row.key = key;
            row.account = step.account;
            row.newValue = QStringLiteral("撤销删除");
            history.recordInsert(row);
        }
        return true;
    });
    return back;
}

// Builds SELECT rowKey FROM table WHERE condition; values bind the condition's ? placeholders in
// order.
QList<qint64> UndoRunner::keysWhere(QSqlDatabase &db, const QString &table,
                                    const QString &condition, const QVariantList &values) const
{
    const SqlDialect &dialect = SqlDialect::of(db);
    QString text = condition;
    // Plain text replacement, so conditions are written with the bare names indexID and
    // F_BankCode.
    text.replace(QStringLiteral("indexID"), dialect.name(QStringLiteral("indexID")));
    text.replace(QStringLiteral("F_BankCode"), dialect.name(QStringLiteral("F_BankCode")));
    QSqlQuery query =
        BoundQuery::run(db, SqlStatement{QStringLiteral("SELECT ") + dialect.rowKey(db, table) +
                                             QStringLiteral(" FROM ") + TableNames::quote(table) +
                                             QStringLiteral(" WHERE ") + text,
                                         values});
    QList<qint64> keys;
    while (query.next())
        keys << query.value(0).toLongLong();
    return keys;
}

// Reinserts this table's rows that history rows step.first..step.last hold for the bank, limited
// to the given account numbers.
void UndoRunner::insertFromHistory(QSqlDatabase &db, const UndoStep &step, const QString &table,
                                   const QList<qint64> &accounts) const
{
    BoundQuery::run(db, HistoryStatements::restoreRows(isServer(db), table, insertable(db, table),
                                                       step.bank, step.first, step.last, accounts));
}
