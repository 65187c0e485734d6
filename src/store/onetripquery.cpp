/*
 * Writes whole-number values straight into a statement's text, so that a PostgreSQL query runs as
 * one plain exec instead of a bound statement. Any value it cannot write as a number sends the
 * statement to BoundQuery unchanged. inlined() walks the text once, skips a '?' inside quotes and
 * pairs each other '?' with the next value in order.
 */
#include "store/onetripquery.h"

#include "store/boundquery.h"
#include "store/querycall.h"
#include "store/storefault.h"

#include <QRegularExpression>
#include <QSqlError>

namespace {
// Gives the literal for Int, LongLong and Short values and for strings that are arrays of whole
// numbers; anything else gives empty, which makes inlined() give up.
QString wholeNumberLiteral(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::QString: {
        // An array of whole numbers, "{1,2,3}".
        static const QRegularExpression list(QStringLiteral("^\\{(-?[0-9]+(,-?[0-9]+)*)?\\}$"));
        const QString text = value.toString();
        return list.match(text).hasMatch() ? QLatin1Char('\'') + text + QLatin1Char('\'')
                                           : QString();
    }
    default:
        return {};
    }
}
} // namespace

QString OneTripQuery::inlined(const SqlStatement &statement)
{
    QString text;
    text.reserve(statement.text.size() + 16 * statement.values.size());
    qsizetype next = 0;
    // A null QChar means outside quotes. A doubled quote closes and reopens at once, so 'it''s'
    // still ends outside.
    QChar quote; // inside '...' or "...", where a '?' is only a character
    for (const QChar c : statement.text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            // There are more marks than values, so the statement is bound instead.
            if (next == statement.values.size())
                return {};
            const QString literal = wholeNumberLiteral(statement.values.at(next++));
            if (literal.isEmpty())
                return {};
            text += literal;
            continue;
        }
        text += c;
    }
    // Fewer marks than values also gives empty.
    return next == statement.values.size() ? text : QString();
}

QSqlQuery OneTripQuery::run(const QSqlDatabase &db, const SqlStatement &statement)
{
    // A local file has no round trips to save.
    const QString text = db.driverName() == QLatin1String("QPSQL") ? inlined(statement) : QString();
    if (text.isEmpty())
        return BoundQuery::run(db, statement);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!QueryCall::exec(query, db, text))
        throw StoreFault::fromSql(query.lastError(), db.databaseName());
    return query;
}
