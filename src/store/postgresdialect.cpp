#include "store/postgresdialect.h"

#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/connection.h"
#include "store/querycall.h"
#include "store/storefault.h"
#include "store/tablenames.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {
// Table names go to the catalogue quoted, as the statements name them: exact case, found
// through the connection's search_path.
QString regclass(const QString &table)
{
    return TableNames::quote(table);
}

QString likePattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

bool hasAsciiLetter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    });
}

// Whether the text is made of ASCII digits and the other characters given only.
bool onlyDigitsAnd(const QString &text, QStringView others)
{
    return std::all_of(text.cbegin(), text.cend(), [others](QChar c) {
        return (c >= u'0' && c <= u'9') || others.contains(c);
    });
}
// The longest run of digits in the text.
qsizetype longestDigitRun(const QString &text)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c >= u'0' && c <= u'9' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}
} // namespace

void PostgresDialect::setUp(QSqlDatabase &db) const
{
    // Money is numeric(19,4): read as its text, never through a double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // Another clerk's lock is waited for as long as SQLite waits for a busy file, not for ever:
    // then the statement fails as busy and the user may try again.
    QSqlQuery query(db);
    if (!QueryCall::exec(query, db,
                         QStringLiteral("SET lock_timeout = ") +
                             QString::number(Connection::busyTimeout())))
        throw StoreFault::fromSql(query.lastError(), db.databaseName());
}

QString PostgresDialect::name(const QString &identifier) const
{
    // Names keep their letter case only when quoted.
    return TableNames::quote(identifier);
}

QString PostgresDialect::beginTransaction() const
{
    return QStringLiteral("BEGIN");
}

std::optional<SqlStatement> PostgresDialect::lockNumbering(const QString &table) const
{
    // A lock of our own per table rather than a table lock: edits of the table go on meanwhile.
    // The first key keeps it apart from any other program's advisory locks on the database.
    return SqlStatement{QStringLiteral("SELECT pg_advisory_xact_lock(1447382093,hashtext("
                                       "current_schema()||'.'||?))"),
                        {table}};
}

QString PostgresDialect::lockForShare() const
{
    return QStringLiteral(" FOR SHARE");
}

QString PostgresDialect::lockForUpdate() const
{
    return QStringLiteral(" FOR UPDATE");
}

QString PostgresDialect::rowKey(const QSqlDatabase &db, const QString &table) const
{
    QSqlQuery query = BoundQuery::run(
        db, {QStringLiteral("SELECT a.attname,format_type(a.atttypid,a.atttypmod) FROM pg_index i "
                            "JOIN pg_attribute a ON a.attrelid=i.indrelid AND "
                            "a.attnum=ANY(i.indkey) WHERE i.indrelid=to_regclass(?) AND "
                            "i.indisprimary"),
             {regclass(table)}});
    QStringList names;
    QString type;
    while (query.next()) {
        names << query.value(0).toString();
        type = query.value(1).toString();
    }
    static const QStringList wholeNumbers{QStringLiteral("bigint"), QStringLiteral("integer"),
                                          QStringLiteral("smallint")};
    if (names.size() != 1 || !wholeNumbers.contains(type))
        throw AppError(
            QStringLiteral("表 %1 没有由一个整数列组成的主键，无法区分它的行。").arg(table));
    return TableNames::quote(names.first());
}

QString PostgresDialect::returningKey(const QString &key) const
{
    return QStringLiteral(" RETURNING ") + key;
}

SqlDialect::Inserted PostgresDialect::inserted(QSqlQuery &query) const
{
    // A forward-only query reads row by row, which tells no count of rows affected: the
    // returned keys are counted instead.
    Inserted result;
    while (query.next()) {
        ++result.rows;
        bool ok = false;
        const qint64 key = query.value(0).toLongLong(&ok);
        result.key = ok ? std::optional<qint64>(key) : std::nullopt;
    }
    return result;
}

QString PostgresDialect::isFirstRow(const QString &quotedTable) const
{
    return QStringLiteral("ctid=(SELECT ctid FROM ") + quotedTable + limit(1) + QLatin1Char(')');
}

QString PostgresDialect::sameValue(const QString &quotedField) const
{
    return quotedField + QStringLiteral(" IS NOT DISTINCT FROM ?");
}

QString PostgresDialect::orderTerm(const QString &quotedField, bool descending) const
{
    // As SQLite orders them.
    return quotedField +
           (descending ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" ASC NULLS FIRST"));
}

QString PostgresDialect::numberMark() const
{
    return QStringLiteral("CAST(? AS bigint)");
}

QString PostgresDialect::trimmed(const QString &expression) const
{
    return QStringLiteral("btrim(") + expression + QStringLiteral(",?)");
}

QString PostgresDialect::wholeNumbersOnly(const QString &) const
{
    return {};
}

SqlDialect::Condition PostgresDialect::anyContains(const QStringList &quotedFields,
                                                   const QString &text) const
{
    if (quotedFields.isEmpty())
        return {QStringLiteral("false"), {}};
    const QString pattern = likePattern(text);
    // ILIKE folds every character by the locale, a few times dearer than LIKE; without ASCII
    // letters in the text there is no case to fold.
    const QString like = hasAsciiLetter(text) ? QStringLiteral(" AS text) ILIKE ? ESCAPE '\\'")
                                              : QStringLiteral(" AS text) LIKE ? ESCAPE '\\'");
    QStringList terms;
    QVariantList values;
    for (const QString &field : quotedFields) {
        terms << QStringLiteral("CAST(") + field + like;
        values << pattern;
    }
    return {QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')'), values};
}

bool PostgresDialect::mayContain(FieldKind kind, const QString &text) const
{
    // Typed columns, read as the server writes them out: "-1234.5000", "2024-02-29 08:05:09",
    // "true". Writing a number or a date-time out is the dearest part of a search.
    switch (kind) {
    case FieldKind::Currency:
        return onlyDigitsAnd(text, u"-.");
    // No run of digits in them is longer than a year or the microseconds, six digits (a date's
    // year may have seven): an account number is never in one.
    case FieldKind::DateTime:
    case FieldKind::Time:
        return onlyDigitsAnd(text, u"-:. ") && longestDigitRun(text) <= 6;
    case FieldKind::Date:
        return onlyDigitsAnd(text, u"-:. ") && longestDigitRun(text) <= 7;
    case FieldKind::Boolean:
        return QStringLiteral("true").contains(text, Qt::CaseInsensitive) ||
               QStringLiteral("false").contains(text, Qt::CaseInsensitive);
    case FieldKind::Other:
        break;
    }
    return true;
}

SqlDialect::Condition PostgresDialect::keyIn(const QString &key, const QList<qint64> &keys) const
{
    QStringList numbers;
    numbers.reserve(keys.size());
    for (qint64 value : keys)
        numbers << QString::number(value);
    return {key + QStringLiteral("=ANY(CAST(? AS bigint[]))"),
            {QLatin1Char('{') + numbers.join(QLatin1Char(',')) + QLatin1Char('}')}};
}

QVariant PostgresDialect::money(const QString &decimal) const
{
    // As text, which the server reads into numeric exactly.
    return decimal;
}

QVariant PostgresDialect::yesNo(bool value) const
{
    return value;
}

SqlStatement PostgresDialect::tableExists(const QString &table) const
{
    return {QStringLiteral("SELECT 1 FROM information_schema.tables WHERE "
                           "table_schema=current_schema() AND table_name=? LIMIT 1"),
            {table}};
}

bool PostgresDialect::isPlainTable(const QSqlDatabase &db, const QString &table) const
{
    QSqlQuery query = BoundQuery::run(
        db, {QStringLiteral("SELECT relkind FROM pg_class WHERE oid=to_regclass(?)"),
             {regclass(table)}});
    if (!query.next())
        return false;
    const QString kind = query.value(0).toString();
    return kind == QLatin1String("r") || kind == QLatin1String("p");
}

QList<ColumnFact> PostgresDialect::columns(const QSqlDatabase &db, const QString &table) const
{
    // An identity column GENERATED ALWAYS takes no value from an INSERT, as a generated one.
    QSqlQuery query = BoundQuery::run(
        db, {QStringLiteral("SELECT attname,format_type(atttypid,atttypmod),"
                            "attgenerated<>'' OR attidentity='a' FROM pg_attribute WHERE "
                            "attrelid=to_regclass(?) AND attnum>0 AND NOT attisdropped "
                            "ORDER BY attnum"),
             {regclass(table)}});
    QList<ColumnFact> facts;
    while (query.next())
        facts.append(
            {query.value(0).toString(), query.value(1).toString(), false, query.value(2).toBool()});
    if (query.lastError().isValid())
        throw StoreFault::fromSql(query.lastError(), db.databaseName());
    return facts;
}
