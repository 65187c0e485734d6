/*
 * Maps Access column types, as the reader reports them, to the declared types of SQLite columns
 * and converts raw values into the forms stored there. Booleans become 0 or 1, money becomes a
 * double, dates become ISO text, replication IDs become braced GUID text and OLE fields are
 * unwrapped. A null raw value stays null for every type.
 */
#include "access/accesstypes.h"

#include "access/accesswire.h"
#include "access/oleobject.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace {
// Access keeps dates from 100-01-01 to 9999-12-31.
constexpr double FirstDay = -657434.0;
constexpr double LastDay = 2958466.0;
} // namespace

bool AccessTypes::isAutoNumber(const AccessColumn &column)
{
    // Only an Int32 column with the AutoNumber flag counts.
    return column.type == AccessWire::Int32 && (column.flags & AccessWire::AutoNumber);
}

QString AccessTypes::declaredType(const AccessColumn &column, bool primaryKey)
{
    switch (column.type) {
    case AccessWire::Boolean:
        return QStringLiteral("BOOLEAN");
    case AccessWire::Byte:
    case AccessWire::Int16:
    case AccessWire::Complex:
        return QStringLiteral("INTEGER");
    case AccessWire::Int32:
        // AUTOINCREMENT is given only to an AutoNumber column that is also the primary key; any
        // other Int32 is plain INTEGER, and unknown types fall to BLOB.
        return primaryKey && isAutoNumber(column)
                   ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                   : QStringLiteral("INTEGER");
    case AccessWire::Money:
        return QStringLiteral("CURRENCY");
    case AccessWire::Single:
    case AccessWire::Double:
        return QStringLiteral("DOUBLE");
    case AccessWire::DateTime:
        return QStringLiteral("DATETIME");
    case AccessWire::Binary:
    case AccessWire::Ole:
        return QStringLiteral("BLOB");
    case AccessWire::ShortText:
    case AccessWire::Memo:
    case AccessWire::ReplicationId:
        return QStringLiteral("TEXT");
    case AccessWire::Decimal:
        return QStringLiteral("NUMERIC");
    default:
        return QStringLiteral("BLOB");
    }
}

QVariant AccessTypes::dateTimeText(double days)
{
    // A value that is not finite or lies outside the range becomes a null QVariant; LastDay itself
    // is excluded.
    if (!std::isfinite(days) || days < FirstDay || days >= LastDay)
        return {};
    // Before 1899-12-30 the whole part counts back while the fraction is still the time.
    const double whole = std::trunc(days);
    qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
    qint64 day = qint64(whole);
    // Rounding can reach a full day: 1.9999999 gives 86400 seconds, which becomes 0 seconds on day
    // 2, 1900-01-01T00:00:00.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += days < 0 ? -1 : 1;
    }
    const QDateTime moment(QDate(1899, 12, 30).addDays(day), QTime(0, 0).addSecs(int(seconds)));
    return moment.toString(Qt::ISODate);
}

QString AccessTypes::guidText(const QByteArray &bytes)
{
    // Anything but 16 bytes is shown as plain upper-case hex, without braces or dashes.
    if (bytes.size() != 16)
        return QString::fromLatin1(bytes.toHex().toUpper());
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    // The first three groups are stored little-endian.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    QString text = QStringLiteral("{");
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += QLatin1Char('-');
        // Each byte is printed as two upper-case hex digits, with dashes before bytes 4, 6, 8 and
        // 10 of the output.
        text += QStringLiteral("%1").arg(p[order[i]], 2, 16, QLatin1Char('0')).toUpper();
    }
    return text + QLatin1Char('}');
}

QVariant AccessTypes::storedValue(const AccessColumn &column, const QVariant &raw)
{
    if (raw.isNull())
        return {};
    switch (column.type) {
    case AccessWire::Boolean:
        // Stored as the integer 1 or 0 rather than a bool.
        return QVariant(qint64(raw.toBool() ? 1 : 0));
    case AccessWire::Money:
        // Kept in ten-thousandths: the nearest double to the exact amount.
        return raw.typeId() == QMetaType::LongLong ? QVariant(double(raw.toLongLong()) / 10000.0)
                                                   : QVariant(raw.toDouble());
    case AccessWire::DateTime:
        // A date whose raw value is not a double is stored as null.
        return raw.typeId() == QMetaType::Double ? dateTimeText(raw.toDouble()) : QVariant();
    case AccessWire::ReplicationId:
        return raw.typeId() == QMetaType::QByteArray ? QVariant(guidText(raw.toByteArray())) : raw;
    case AccessWire::Ole:
        // Values that are not byte arrays pass through unchanged, here and for replication IDs.
        return raw.typeId() == QMetaType::QByteArray
                   ? QVariant(OleObject::unwrap(raw.toByteArray()))
                   : raw;
    default:
        return raw;
    }
}
