/*
 * Builds the SQL text and bound values for the history table, for SQLite file connections and for
 * a server, and returns them as SqlStatement pairs for callers to run. Most values are bound with
 * ? marks. Some parts are spliced in as text: column names quoted through TableNames, account
 * numbers converted from integers, and the caller's rowKey and account expressions.
 * insertDeleted() writes each deleted row as one JSON object in old_value, and restoreRows() turns
 * that same JSON shape back into table rows; on a file, a blob is stored as an object holding its
 * hex. Times are UTC ISO text with milliseconds, so comparing the text orders them.
 */
#include "store/historystatements.h"

#include "store/tablenames.h"

#include <QList>

namespace {
// Columns lists every column except id, in insert order. Both insert statements fill it with
// stamp()'s two marks followed by the eight row values.
const QString Table = QStringLiteral("history.changes");
const QString Columns =
    QStringLiteral("at,who,bank,tablename,rowkey,account,action,field,old_value,new_value");
// SQLite takes at most 127 arguments a function: rows are built in pieces and patched together.
constexpr int ColumnsPerPiece = 60;

// The server's own clock, formatted as the same UTC ISO text that timeText() writes, so rows from
// files and from a server compare alike.
QString serverTime()
{
    return QStringLiteral(
        "to_char(clock_timestamp() AT TIME ZONE 'UTC','YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')");
}

// The time and author marks of a row and what to bind to them.
QString stamp(bool server, const QString &who, QVariantList &values)
{
    // On a server the engine supplies the time, and the author is the session login joined to who
    // with '@', so only who is bound. On a file both values are bound, in the order their two ?
    // marks take them.
    if (server) {
        values << who;
        return serverTime() + QStringLiteral(",session_user||'@'||?");
    }
    values << HistoryStatements::timeText(QDateTime::currentDateTimeUtc()) << who;
    return QStringLiteral("?,?");
}

// Doubling each single quote turns the text into a SQL string literal. Here it is used only to
// turn column names into JSON keys.
QString stringLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The whole row as one JSON object; bytes as {"hex": "..."} on a file, as the server's own
// text for bytea ("\\x...") there.
QString rowAsJson(bool server, const QStringList &columns)
{
    // to_jsonb over the row alias t gives the server's JSON form of the whole row.
    if (server)
        return QStringLiteral("to_jsonb(t)::text");
    QStringList pieces;
    // At 60 columns a piece, each json_object call takes 120 arguments, under the limit of 127.
    // For example, 130 columns give pieces of 60, 60 and 10.
    for (int first = 0; first < columns.size(); first += ColumnsPerPiece) {
        QStringList arguments;
        for (const QString &column : columns.mid(first, ColumnsPerPiece)) {
            const QString quoted = QStringLiteral("t.") + TableNames::quote(column);
            // Each column adds its name as the key and its value, with a blob wrapped as an object
            // holding its hex.
            arguments << stringLiteral(column)
                      << QStringLiteral("CASE WHEN typeof(%1)='blob' THEN "
                                        "json_object('hex',hex(%1)) ELSE %1 END")
                             .arg(quoted);
        }
        pieces << QStringLiteral("json_object(") + arguments.join(QLatin1Char(',')) +
                      QLatin1Char(')');
    }
    // A table with no columns gives an empty object. Otherwise the pieces are folded from the
    // left: three pieces give json_patch(json_patch(p0,p1),p2), which merges their keys into one
    // object.
    QString json = pieces.value(0, QStringLiteral("json_object()"));
    for (int i = 1; i < pieces.size(); ++i)
        json = QStringLiteral("json_patch(") + json + QLatin1Char(',') + pieces.at(i) +
               QLatin1Char(')');
    return json;
}
} // namespace

QString HistoryStatements::schema()
{
    return QStringLiteral("history");
}

QString HistoryStatements::fileName()
{
    return QStringLiteral("history.db");
}

QStringList HistoryStatements::createOnFile()
{
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS history.changes (id INTEGER PRIMARY KEY "
                           "AUTOINCREMENT, at TEXT NOT NULL, who TEXT NOT NULL, bank TEXT, "
                           "tablename TEXT, rowkey INTEGER, account INTEGER, action TEXT NOT "
                           "NULL, field TEXT, old_value TEXT, new_value TEXT)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS history.changes_account ON changes "
                           "(bank, account)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS history.changes_at ON changes (at)")};
}

QStringList HistoryStatements::createOnServer()
{
    return {QStringLiteral("CREATE SCHEMA IF NOT EXISTS history"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS history.changes (id bigint GENERATED "
                           "ALWAYS AS IDENTITY PRIMARY KEY, at text NOT NULL, who text NOT NULL, "
                           "bank text, tablename text, rowkey bigint, account bigint, action "
                           "text NOT NULL, field text, old_value text, new_value text)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS changes_account ON history.changes "
                           "(bank, account)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS changes_at ON history.changes (at)")};
}

SqlStatement HistoryStatements::attach(const QString &path)
{
    return {QStringLiteral("ATTACH DATABASE ? AS history"), {path}};
}

SqlStatement HistoryStatements::isAttached()
{
    return {QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name='history'"), {}};
}

SqlStatement HistoryStatements::existsOnServer()
{
    return {QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname='history' AND "
                           "tablename='changes'"),
            {}};
}

SqlStatement HistoryStatements::insert(bool server, const QString &who, const Row &row)
{
    QVariantList values;
    const QString marks = stamp(server, who, values);
    // The values follow Columns: the stamp's values first, then bank through new_value for the
    // eight ? marks after the stamp. An empty field is bound as a null value.
    values << row.bank << row.table << row.key << row.account << row.action
           << (row.field.isEmpty() ? QVariant() : QVariant(row.field)) << row.oldValue
           << row.newValue;
    return {QStringLiteral("INSERT INTO ") + Table + QStringLiteral(" (") + Columns +
                QStringLiteral(") VALUES (") + marks + QStringLiteral(",?,?,?,?,?,?,?,?)"),
            values};
}

// Copies the rows straight from the table into the history with one INSERT ... SELECT, so one
// history row is written for each row the where clause picks at the moment it runs.
SqlStatement HistoryStatements::insertDeleted(bool server, const QString &who, const QString &bank,
                                              const QString &table, const QString &rowKey,
                                              const QString &account, const QStringList &columns,
                                              const SqlStatement &where)
{
    QVariantList values;
    const QString marks = stamp(server, who, values);
    values << bank << table;
    // The where clause's values come after bank and table because its text ends the statement.
    // rowKey and account are spliced in as text between them, so any ? inside those expressions
    // would shift the bindings.
    values << where.values;
    return {QStringLiteral("INSERT INTO ") + Table + QStringLiteral(" (") + Columns +
                QStringLiteral(") SELECT ") + marks + QStringLiteral(",?,?,") + rowKey +
                QLatin1Char(',') + account + QStringLiteral(",'delete',NULL,") +
                rowAsJson(server, columns) + QStringLiteral(",NULL FROM ") +
                TableNames::quote(table) + QStringLiteral(" t WHERE ") + where.text,
            values};
}

SqlStatement HistoryStatements::lastId()
{
    // max(id) is NULL on an empty table.
    return {QStringLiteral("SELECT max(id) FROM ") + Table, {}};
}

SqlStatement HistoryStatements::rows(const QString &bank, qint64 account, bool newestFirst)
{
    // Selecting id and then Columns gives the positions that HistoryReader::read() indexes by.
    QString text = QStringLiteral("SELECT id,") + Columns + QStringLiteral(" FROM ") + Table;
    QVariantList values;
    // The account filter applies only when a bank is given. An empty bank ignores the account:
    // ("", 42) returns every row.
    if (!bank.isEmpty()) {
        text += QStringLiteral(" WHERE bank=?");
        values << bank;
        if (account >= 0) {
            text += QStringLiteral(" AND account=?");
            values << account;
        }
    }
    return {
        text + (newestFirst ? QStringLiteral(" ORDER BY id DESC") : QStringLiteral(" ORDER BY id")),
        values};
}

SqlStatement HistoryStatements::search(bool server, const QString &bank, const QString &from,
                                       const QString &to, const QString &who, int limit)
{
    // Each non-empty filter adds one condition and its value at the same time, so the ? marks and
    // the values stay paired. The limit is bound last, for LIMIT ?.
    QStringList conditions;
    QVariantList values;
    if (!bank.isEmpty()) {
        conditions << QStringLiteral("bank=?");
        values << bank;
    }
    if (!from.isEmpty()) {
        conditions << QStringLiteral("at>=?");
        values << from;
    }
    if (!to.isEmpty()) {
        // at<? makes the upper end exclusive while from is inclusive. Comparing the ISO text works
        // because timeText() writes fixed-width UTC.
        conditions << QStringLiteral("at<?");
        values << to;
    }
    if (!who.isEmpty()) {
        // A plain substring: no pattern characters of the typed text count.
        conditions << (server ? QStringLiteral("strpos(who,?)>0")
                              : QStringLiteral("instr(who,?)>0"));
        values << who;
    }
    QString text = QStringLiteral("SELECT id,") + Columns + QStringLiteral(" FROM ") + Table;
    if (!conditions.isEmpty())
        text += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    values << limit;
    return {text + QStringLiteral(" ORDER BY id DESC LIMIT ?"), values};
}

SqlStatement HistoryStatements::banks()
{
    // Rows with no bank or an empty one are left out, such as the event rows
    // HistoryStore::appendToFile writes without a bank.
    return {QStringLiteral("SELECT DISTINCT bank FROM ") + Table +
                QStringLiteral(" WHERE bank IS NOT NULL AND bank<>'' ORDER BY bank"),
            {}};
}

SqlStatement HistoryStatements::countSince(const QString &utcTime)
{
    return {QStringLiteral("SELECT count(*) FROM ") + Table + QStringLiteral(" WHERE at>=?"),
            {utcTime}};
}

SqlStatement HistoryStatements::deletedRows(qint64 first, qint64 last, const QString &table)
{
    // BETWEEN includes both ends, so first and last are both among the ids read.
    return {QStringLiteral("SELECT old_value FROM ") + Table +
                QStringLiteral(" WHERE id BETWEEN ? AND ? AND tablename=? AND action='delete' "
                               "ORDER BY id"),
            {first, last, table}};
}

SqlStatement HistoryStatements::restoreRows(bool server, const QString &table,
                                            const QStringList &columns, const QString &bank,
                                            qint64 first, qint64 last,
                                            const QList<qint64> &accounts)
{
    // The account numbers are written into the IN list as text, not bound.
    QStringList numbers;
    for (qint64 account : accounts)
        numbers << QString::number(account);
    QStringList values;
    QVariantList bound;
    for (const QString &column : columns) {
        // A server expands old_value into a record of the table's row type and reads each column
        // from it. A file looks up each column by key in the JSON. An object value, which is how
        // rowAsJson wrote a blob, has its hex text passed through a conversion function; any other
        // value is used as stored.
        if (server) {
            values << QStringLiteral("r.") + TableNames::quote(column);
        } else {
            // By name through json_each: a JSON path cannot spell every column name.
            values << QStringLiteral("(SELECT CASE type WHEN 'object' THEN "
                                     "velmora_unhex(json_extract(value,'$.hex')) ELSE value END "
                                     "FROM json_each(h.old_value) WHERE key=?)");
            // Each column name is bound once for its lookup. Their ? marks come first in the text,
            // so these values come before first, last, bank and table.
            bound << column;
        }
    }
    const QString from =
        server ? QStringLiteral(" FROM history.changes h, jsonb_populate_record(NULL::") +
                     TableNames::quote(table) + QStringLiteral(",h.old_value::jsonb) r")
               : QStringLiteral(" FROM history.changes h");
    // Bound in the order of the WHERE clause's four ? marks.
    bound << first << last << bank << table;
    return {QStringLiteral("INSERT INTO ") + TableNames::quote(table) + QStringLiteral(" (") +
                TableNames::quotedList(columns) + QStringLiteral(") SELECT ") +
                values.join(QLatin1Char(',')) + from +
                QStringLiteral(" WHERE h.id BETWEEN ? AND ? AND h.bank=? AND h.tablename=? AND "
                               "h.action='delete' AND h.account IN (") +
                numbers.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY h.id"),
            bound};
}

// Converting to UTC first makes a local time give the same text as its UTC moment: 08:00 at UTC+8
// becomes T00:00:00.000Z of that day.
QString HistoryStatements::timeText(const QDateTime &utc)
{
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}
