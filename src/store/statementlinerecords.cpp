/*
 * Adds, deletes, sums and reads one bank's statement lines for one account at a time. Each method
 * opens the named connection on each call and builds every statement through Statements with the
 * connection's SqlDialect. addLine and deleteLines run inside inTransaction and write
 * ChangeHistory rows next to their changes, so a line's change and its history entry belong to one
 * transaction. deleteLines keeps the span of history ids it wrote in m_deleted, which
 * lastDeleted() hands out. Driver errors from the reading methods come back as AppError.
 */
#include "store/statementlinerecords.h"

#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/changehistory.h"
#include "store/columnfacts.h"
#include "store/connection.h"
#include "store/fieldkind.h"
#include "store/sqldialect.h"
#include "store/statements.h"
#include "store/storedvalue.h"
#include "store/tablenames.h"
#include "store/transaction.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

StatementLineRecords::StatementLineRecords(QString connectionName, QString bankCode)
    : m_connection(std::move(connectionName)), m_bankCode(std::move(bankCode))
{
}

qint64 StatementLineRecords::addLine(qint64 accountNumber)
{
    QSqlDatabase db = Connection::open(m_connection);
    const SqlDialect &dialect = SqlDialect::of(db);
    return inTransaction(db, [&] {
        QSqlQuery query = BoundQuery::run(
            db, Statements::insertStatementLine(dialect, m_bankCode, rowKey(db), accountNumber));
        // The new row's key as the dialect reads it back from the insert, which asked for it
        // through returningKey; without a key the method throws before any history row is written.
        const std::optional<qint64> key = dialect.inserted(query).key;
        if (!key)
            throw AppError(QStringLiteral("新增的明细找不到了。"));
        // The history row ties the insert to its bank, table, key and account.
        ChangeHistory::Row change;
        change.bank = m_bankCode;
        change.table = TableNames::statementLineTable(m_bankCode);
        change.key = *key;
        change.account = accountNumber;
        ChangeHistory(db).recordInsert(change);
        return *key;
    });
}

void StatementLineRecords::deleteLines(const QList<qint64> &rowKeys, qint64 accountNumber)
{
    QSqlDatabase db = Connection::open(m_connection);
    inTransaction(db, [&] {
        const QString rowKey = this->rowKey(db);
        const QString table = TableNames::statementLineTable(m_bankCode);
        ChangeHistory history(db);
        // The span is taken around the loop: first is the id after the history's last one, and
        // last is read once every deletion is recorded. With no keys the span stays empty, first
        // one above last; with lastId 40 and three keys, if each writes one history row, it runs
        // from 41 to 43.
        m_deleted.first = history.lastId() + 1;
        for (qint64 key : rowKeys) {
            const SqlStatement remove = Statements::deleteStatementLine(
                SqlDialect::of(db), m_bankCode, rowKey, key, accountNumber);
            // Recorded before the DELETE runs, while the line can still be read whole; the
            // statement also carries the account number, so a key of another account's line
            // deletes nothing.
            history.recordDeletion(m_bankCode, table, rowKey, remove);
            BoundQuery::run(db, remove);
        }
        m_deleted.last = history.lastId();
        return true;
    });
}

QString StatementLineRecords::rowKey(const QSqlDatabase &db) const
{
    // Resolved against the open database on each call, the same way for every statement that names
    // rows of this table.
    return SqlDialect::of(db).rowKey(db, TableNames::statementLineTable(m_bankCode));
}

StatementLineRecords::Totals StatementLineRecords::totals(qint64 accountNumber,
                                                          const QStringList &sumFields) const
{
    QSqlDatabase db = Connection::open(m_connection);
    QSqlQuery query = BoundQuery::run(
        db, Statements::statementTotals(SqlDialect::of(db), m_bankCode, sumFields, accountNumber));
    Totals totals;
    // count(*) yields one row even for an account without lines, so a missing row means the query
    // failed.
    if (!query.next())
        throw AppError(query.lastError().text());
    totals.count = query.value(0).toLongLong();
    // A sum stays as the driver gives it: exact text from a server.
    for (int i = 0; i < sumFields.size(); ++i) {
        // Sums start at column 1, in sumFields order, after the count at 0; SUM over no lines is
        // NULL and is given as 0, so sumFields {A, B} with no lines give count 0 and sums {0, 0}.
        const QVariant sum = query.value(i + 1);
        totals.sums << (sum.isNull() ? QVariant(0) : sum);
    }
    return totals;
}

StatementLineRecords::Lines StatementLineRecords::allLines(qint64 accountNumber) const
{
    const QString table = TableNames::statementLineTable(m_bankCode);
    // Kinds by column name from the table's declared types; a result column not found there gets
    // FieldKind::Other.
    QHash<QString, FieldKind> kinds;
    for (const ColumnFact &column : ColumnFacts::read(m_connection, table))
        kinds.insert(column.name, FieldKinds::fromDeclaredType(column.declaredType));
    QSqlDatabase db = Connection::open(m_connection);
    QSqlQuery query = BoundQuery::run(
        db, Statements::statementLines(SqlDialect::of(db), m_bankCode, rowKey(db), accountNumber));
    const QSqlRecord record = query.record();
    Lines lines;
    // Fields and kinds follow the result's own column order, so every row lines up with them.
    for (int column = 0; column < record.count(); ++column) {
        lines.fields << record.fieldName(column);
        lines.kinds << kinds.value(record.fieldName(column), FieldKind::Other);
    }
    while (query.next()) {
        QList<QVariant> row;
        row.reserve(record.count());
        for (int column = 0; column < record.count(); ++column)
            row << StoredValue::fromDriver(query.value(column));
        lines.rows << row;
    }
    // next() returns false both at the end and on a failed fetch; the error check tells the two
    // apart.
    if (query.lastError().isValid())
        throw AppError(query.lastError().text());
    return lines;
}

QList<QVariant> StatementLineRecords::closing(qint64 accountNumber, const QStringList &fields) const
{
    // Preset to one null per field, which is the answer for an account without lines; an empty
    // field list returns without any query.
    QList<QVariant> values(fields.size());
    if (fields.isEmpty())
        return values;
    QSqlDatabase db = Connection::open(m_connection);
    const QString table = TableNames::statementLineTable(m_bankCode);
    QString dateField;
    // The first date or datetime column in table order sorts the lines; with none, dateField stays
    // empty and the line with the largest key is taken.
    for (const ColumnFact &column : ColumnFacts::read(db, table)) {
        const FieldKind kind = FieldKinds::fromDeclaredType(column.declaredType);
        if (kind == FieldKind::DateTime || kind == FieldKind::Date) {
            dateField = column.name;
            break;
        }
    }
    QSqlQuery query =
        BoundQuery::run(db, Statements::closingLine(SqlDialect::of(db), m_bankCode, fields,
                                                    dateField, rowKey(db), accountNumber));
    if (query.next()) {
        for (int i = 0; i < fields.size(); ++i)
            values[i] = StoredValue::fromDriver(query.value(i));
    } else if (query.lastError().isValid()) {
        throw AppError(query.lastError().text());
    }
    return values;
}
