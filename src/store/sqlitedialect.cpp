#include "store/sqlitedialect.h"

#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/storefault.h"
#include "store/tablenames.h"
#include "store/textsearchfunction.h"
#include "store/unhexfunction.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// The "hidden" column of table_xinfo: 0 plain, 1 hidden, 2 and 3 generated (virtual, stored).
enum Hidden
{
    Plain = 0,
    HiddenColumn = 1
};
} // namespace

void SqliteDialect::setUp(QSqlDatabase &db) const
{
    if (!TextSearchFunction::install(db.driver()->handle()) ||
        !UnhexFunction::install(db.driver()->handle()))
        throw AppError(QStringLiteral("无法为数据库 %1 注册查找函数。").arg(db.databaseName()));
}

QString SqliteDialect::name(const QString &identifier) const
{
    // Bare, as always: a quoted name that names no column would be read as a text instead.
    return identifier;
}

QString SqliteDialect::beginTransaction() const
{
    // The write lock is taken at the start: a transaction that reads first and then asks for it
    // while another program writes is refused at once instead of waiting its turn.
    return QStringLiteral("BEGIN IMMEDIATE");
}

std::optional<SqlStatement> SqliteDialect::lockNumbering(const QString &) const
{
    return std::nullopt;
}

QString SqliteDialect::lockForShare() const
{
    return {};
}

QString SqliteDialect::lockForUpdate() const
{
    return {};
}

QString SqliteDialect::rowKey(const QSqlDatabase &db, const QString &table) const
{
    // A column may take one of the rowid's names; it then no longer names the rowid.
    QStringList names;
    for (const ColumnFact &column : columns(db, table))
        names << column.name.toLower();
    for (const QString &key :
         {QStringLiteral("rowid"), QStringLiteral("oid"), QStringLiteral("_rowid_")})
        if (!names.contains(key))
            return key;
    throw AppError(QStringLiteral("表 %1 的行无法区分：rowid 的名字都被列占用了。").arg(table));
}

QString SqliteDialect::returningKey(const QString &) const
{
    return {};
}

SqlDialect::Inserted SqliteDialect::inserted(QSqlQuery &query) const
{
    Inserted result{query.numRowsAffected(), std::nullopt};
    bool ok = false;
    const qint64 key = query.lastInsertId().toLongLong(&ok);
    if (ok)
        result.key = key;
    return result;
}

QString SqliteDialect::isFirstRow(const QString &quotedTable) const
{
    return QStringLiteral("rowid=(SELECT rowid FROM ") + quotedTable + limit(1) + QLatin1Char(')');
}

QString SqliteDialect::sameValue(const QString &quotedField) const
{
    return quotedField + QStringLiteral(" IS ?");
}

QString SqliteDialect::orderTerm(const QString &quotedField, bool descending) const
{
    return quotedField + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

QString SqliteDialect::numberMark() const
{
    return QStringLiteral("?");
}

QString SqliteDialect::trimmed(const QString &expression) const
{
    return QStringLiteral("trim(") + expression + QStringLiteral(",?)");
}

QString SqliteDialect::wholeNumbersOnly(const QString &quotedField) const
{
    // SQLite ranks every text above every number, so an empty value would win a bare MAX.
    return QStringLiteral(" WHERE typeof(") + quotedField + QStringLiteral(")='integer'");
}

SqlDialect::Condition SqliteDialect::anyContains(const QStringList &quotedFields,
                                                 const QString &text) const
{
    if (quotedFields.isEmpty())
        return {QStringLiteral("0"), {}};
    // One call a row instead of one LIKE a column: the calls, not the comparing, were the
    // dearest part of a search.
    return {TextSearchFunction::name() + QStringLiteral("(?,") +
                quotedFields.join(QLatin1Char(',')) + QLatin1Char(')'),
            {text}};
}

bool SqliteDialect::mayContain(FieldKind, const QString &) const
{
    // Any column may hold text, whatever its declared type.
    return true;
}

SqlDialect::Condition SqliteDialect::keyIn(const QString &key, const QList<qint64> &keys) const
{
    QStringList numbers;
    numbers.reserve(keys.size());
    for (qint64 value : keys)
        numbers << QString::number(value);
    return {key + QStringLiteral(" IN (SELECT value FROM json_each(?))"),
            {QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']')}};
}

QVariant SqliteDialect::money(const QString &decimal) const
{
    // CURRENCY columns hold 8-byte floats.
    return QLocale::c().toDouble(decimal);
}

QVariant SqliteDialect::yesNo(bool value) const
{
    return value ? 1 : 0;
}

SqlStatement SqliteDialect::tableExists(const QString &table) const
{
    return {QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND "
                           "name=? COLLATE NOCASE LIMIT 1"),
            {table}};
}

bool SqliteDialect::isPlainTable(const QSqlDatabase &db, const QString &table) const
{
    QSqlQuery query = BoundQuery::run(
        db,
        {QStringLiteral("SELECT type FROM sqlite_master WHERE name=? COLLATE NOCASE"), {table}});
    if (!query.next() || query.value(0).toString() != QLatin1String("table"))
        return false;
    return !query.next();
}

QList<ColumnFact> SqliteDialect::columns(const QSqlDatabase &db, const QString &table) const
{
    QSqlQuery query = BoundQuery::run(
        db,
        {QStringLiteral("PRAGMA table_xinfo(") + TableNames::quote(table) + QLatin1Char(')'), {}});
    const QSqlRecord record = query.record();
    const int name = record.indexOf(QStringLiteral("name"));
    const int type = record.indexOf(QStringLiteral("type"));
    const int hidden = record.indexOf(QStringLiteral("hidden"));
    QList<ColumnFact> facts;
    while (query.next()) {
        const int kind = query.value(hidden).toInt();
        facts.append({query.value(name).toString(), query.value(type).toString(),
                      kind == HiddenColumn, kind != Plain && kind != HiddenColumn});
    }
    if (query.lastError().isValid())
        throw StoreFault::fromSql(query.lastError(), db.databaseName());
    return facts;
}
