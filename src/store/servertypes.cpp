/*
 * Maps SQLite declared types to server column types and turns stored SQLite values into values
 * those columns accept. of picks a Type, first through the field-kind classification for money,
 * dates, times and yes/no, then by substring rules on the upper-cased declared type. name gives
 * the type's CREATE TABLE spelling. convert checks and reshapes one value and returns false when
 * it does not fit. defaultValue reuses convert to render a column default as server SQL.
 */
#include "store/servertypes.h"

#include "store/fieldkind.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

namespace {
// Only string values can be blank: whitespace-only text counts, while a number or byte array never
// does.
bool isBlank(const QVariant &value)
{
    return value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty();
}

// The decimal text of a number the file holds: the shortest text that reads back as the same
// double, so that 0.1 arrives as 0.1 and not as the double's longer expansion.
bool decimalText(const QVariant &stored, QString *text)
{
    // Integers print exactly and doubles in their shortest round-trip form; anything else must be
    // decimal text matching the pattern, e.g. ' -1.5e3 ' becomes '-1.5e3' and is accepted, while
    // '1,5' is refused.
    switch (stored.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        *text = QString::number(stored.toLongLong());
        return true;
    case QMetaType::Double:
        *text = QString::number(stored.toDouble(), 'g', QLocale::FloatingPointShortest);
        // A finite double printed this way never contains n or i, so these letters single out nan
        // and inf and refuse them.
        return !text->contains(QLatin1Char('n')) && !text->contains(QLatin1Char('i')); // nan, inf
    default: {
        static const QRegularExpression number(
            QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?\\s*$"));
        *text = stored.toString().trimmed();
        return number.match(*text).hasMatch();
    }
    }
}

// Accepts a date, optionally followed by T or a space and hours:minutes with optional seconds and
// fraction, e.g. '2021-03-04 10:05:06.5'; beyond the pattern only the first ten characters are
// checked as a real date, so '2021-02-30' fails.
bool isoDateTime(const QString &text)
{
    static const QRegularExpression iso(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?$"));
    const QString trimmed = text.trimmed();
    if (!iso.match(trimmed).hasMatch())
        return false;
    return QDate::fromString(trimmed.left(10), Qt::ISODate).isValid();
}
} // namespace

ServerTypes::Type ServerTypes::of(const QString &declaredType)
{
    // Whatever FieldKinds classifies is decided here, before the substring rules below are
    // consulted.
    switch (FieldKinds::fromDeclaredType(declaredType)) {
    case FieldKind::Currency:
        return Type::Numeric;
    case FieldKind::DateTime:
        return Type::Timestamp;
    case FieldKind::Date:
        return Type::Date;
    case FieldKind::Time:
        return Type::Time;
    case FieldKind::Boolean:
        return Type::Boolean;
    case FieldKind::Other:
        break;
    }
    // SQLite's own affinity rules, in its order, for the rest.
    const QString upper = declaredType.toUpper();
    // INT is tested first, so 'FLOATING POINT' becomes bigint; LONG, COUNTER and AUTOINCREMENT
    // match only as the whole type.
    if (upper.contains(QStringLiteral("INT")) || upper == QStringLiteral("LONG") ||
        upper == QStringLiteral("COUNTER") || upper == QStringLiteral("AUTOINCREMENT"))
        return Type::BigInt;
    if (upper.contains(QStringLiteral("CHAR")) || upper.contains(QStringLiteral("CLOB")) ||
        upper.contains(QStringLiteral("TEXT")))
        return Type::Text;
    if (upper.contains(QStringLiteral("BLOB")) || upper.contains(QStringLiteral("BINARY")) ||
        upper == QStringLiteral("OLE") || upper == QStringLiteral("IMAGE"))
        return Type::Bytes;
    if (upper.contains(QStringLiteral("REAL")) || upper.contains(QStringLiteral("FLOA")) ||
        upper.contains(QStringLiteral("DOUB")) || upper == QStringLiteral("SINGLE"))
        return Type::Double;
    // Anything unmatched, including an empty declared type, falls back to text.
    return Type::Text;
}

QString ServerTypes::name(Type type)
{
    switch (type) {
    case Type::Numeric:
        // 19 digits with 4 after the point, leaving 15 digits before it.
        return QStringLiteral("numeric(19,4)");
    case Type::Timestamp:
        return QStringLiteral("timestamp");
    case Type::Date:
        return QStringLiteral("date");
    case Type::Time:
        return QStringLiteral("time");
    case Type::Boolean:
        return QStringLiteral("boolean");
    case Type::BigInt:
        return QStringLiteral("bigint");
    case Type::Double:
        return QStringLiteral("double precision");
    case Type::Bytes:
        return QStringLiteral("bytea");
    case Type::Text:
        break;
    }
    return QStringLiteral("text");
}

bool ServerTypes::convert(Type type, const QVariant &stored, QVariant *value)
{
    // Null always converts to null; blank text becomes null for every type except Text, where it
    // is kept as it stands.
    if (stored.isNull() || (type != Type::Text && isBlank(stored))) {
        *value = QVariant();
        return true;
    }
    QString text;
    switch (type) {
    case Type::Numeric:
    case Type::BigInt:
    case Type::Double:
        if (!decimalText(stored, &text))
            return false;
        // The decimal text is parsed as an integer, so '12.0' or '1e3' fails here instead of being
        // truncated.
        if (type == Type::BigInt) {
            bool ok = false;
            *value = text.toLongLong(&ok);
            return ok;
        }
        // Sent as text: the server reads the decimal exactly, never through a double.
        *value = text;
        return true;
    case Type::Boolean: {
        const QString flag = stored.toString().trimmed().toLower();
        // -1 counts as true alongside 1 and true, in any letter case; any other text, such as
        // 'yes', refuses the value.
        if (flag == QStringLiteral("1") || flag == QStringLiteral("true") ||
            flag == QStringLiteral("-1"))
            *value = true;
        else if (flag == QStringLiteral("0") || flag == QStringLiteral("false"))
            *value = false;
        else
            return false;
        return true;
    }
    case Type::Timestamp:
    case Type::Date:
        // The trimmed text is sent as it stands; only its shape and date part are checked.
        text = stored.toString().trimmed();
        *value = text;
        return isoDateTime(text);
    case Type::Time:
        text = stored.toString().trimmed();
        *value = text;
        // When the text has at least eight characters only its last eight are checked as hh:mm:ss,
        // so '2021-03-04 10:05:06' checks '10:05:06'; shorter text is checked whole.
        return QTime::fromString(text.right(8).size() == 8 ? text.right(8) : text, Qt::ISODate)
            .isValid();
    case Type::Bytes:
        *value = stored.typeId() == QMetaType::QByteArray ? stored.toByteArray()
                                                          : stored.toString().toUtf8();
        return true;
    case Type::Text:
        break;
    }
    *value = stored.toString();
    return true;
}

QString ServerTypes::defaultValue(Type type, const QString &sqliteDefault)
{
    QString text = sqliteDefault.trimmed();
    // Strips enclosing parentheses repeatedly, so '((0))' becomes '0'.
    while (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        text = text.mid(1, text.size() - 2).trimmed();
    const QString upper = text.toUpper();
    if (text.isEmpty() || upper == QStringLiteral("NULL"))
        return {};
    // These keywords are returned bare, in upper case, whatever the column type.
    if (upper == QStringLiteral("CURRENT_TIMESTAMP") || upper == QStringLiteral("CURRENT_DATE") ||
        upper == QStringLiteral("CURRENT_TIME"))
        return upper;
    QString literal = text;
    // A single-quoted literal is unquoted with doubled quotes undone, e.g. 'it''s' becomes it's,
    // before conversion.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        literal = text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    QVariant value;
    // A default the type cannot hold, or one that converts to null such as blank text for a
    // non-text column, gets no server default.
    if (!convert(type, literal, &value) || value.isNull())
        return {};
    // Booleans become keywords, numbers are written bare from convert's result, and bytea defaults
    // are dropped.
    switch (type) {
    case Type::Boolean:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::BigInt:
    case Type::Numeric:
    case Type::Double:
        return value.toString();
    case Type::Bytes:
        return {};
    // Dates, times and text are quoted again with embedded quotes doubled.
    default:
        return QLatin1Char('\'') +
               value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    }
}
