/*
 * Converts between what a user types and the values stored for a field. kindOf picks an input kind
 * from the model's field kind, or from the declared column type when the field kind is Other.
 * parse turns full-width input into ASCII, treats blank as NULL, then hands the text to the number
 * or date-time readers, which return nothing when they refuse it. refusal builds the message for a
 * refused text. dateTimeText and moneyText produce editor text that parse can read back.
 */
#include "accounts/fieldinput.h"

#include "store/decimaltext.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

FieldInput::Kind FieldInput::kindOf(FieldKind kind, const QString &declaredType)
{
    // A specific field kind decides outright; only Other goes on to the declared type.
    switch (kind) {
    case FieldKind::Currency:
        return Kind::Money;
    case FieldKind::DateTime:
        return Kind::DateTime;
    case FieldKind::Date:
        return Kind::Date;
    case FieldKind::Time:
        return Kind::Time;
    case FieldKind::Boolean:
        return Kind::Boolean;
    case FieldKind::Other:
        break;
    }
    const QString type = declaredType.toUpper();
    // INT is tested before the text words, so "BIGINT" or "INTEGER" is a whole number.
    if (type.contains(QLatin1String("INT")))
        return Kind::WholeNumber;
    // A blank declared type is read as text.
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
        type.contains(QLatin1String("TEXT")) || type.contains(QLatin1String("BLOB")) ||
        type.contains(QLatin1String("BYTEA")) || type.trimmed().isEmpty())
        return Kind::Text;
    return Kind::Number; // REAL, FLOAT, DOUBLE and the other numeric declarations
}

QString FieldInput::halfWidth(const QString &text)
{
    QString result = text;
    // Full-width U+FF01..U+FF5E map to ASCII by subtracting 0xFEE0, e.g. '１' U+FF11 becomes '1'
    // U+0031; the ideographic space becomes a plain space, which trimmed() can then remove.
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = QLatin1Char(' ');
    }
    return result;
}

std::optional<QVariant> FieldInput::parse(Kind kind, const QString &text)
{
    // Text is kept exactly as typed, with no half-width conversion or trimming, and is never
    // refused.
    if (kind == Kind::Text)
        return QVariant(text);
    const QString plain = halfWidth(text).trimmed();
    // A blank non-text field gives a null QVariant, which is a value to store and not a refusal.
    if (plain.isEmpty())
        return QVariant();
    switch (kind) {
    case Kind::Money:
    case Kind::WholeNumber:
    case Kind::Number:
        return parseNumber(kind, plain);
    case Kind::DateTime:
        if (const auto dateTime = parseDateTime(plain, false))
            return QVariant(*dateTime);
        return std::nullopt;
    case Kind::Date: {
        const auto dateTime = parseDateTime(plain, false);
        // A date must carry no time or exactly midnight: "2024/5/1" and "2024-05-01 00:00" are
        // accepted, but "2024-05-01 10:30" is refused.
        if (dateTime && dateTime->time() == QTime(0, 0))
            return QVariant(dateTime->date());
        return std::nullopt;
    }
    case Kind::Time: {
        static const QRegularExpression shape(
            QStringLiteral(R"(^(\d{1,2}):(\d{2})(?::(\d{2}))?$)"));
        const QRegularExpressionMatch m = shape.match(plain);
        // Missing seconds capture as empty and give 0, so "9:05" becomes 09:05:00; "25:00" matches
        // the shape but is an invalid QTime and is refused.
        const QTime time = m.hasMatch() ? QTime(m.captured(1).toInt(), m.captured(2).toInt(),
                                                m.captured(3).toInt())
                                        : QTime();
        return time.isValid() ? std::optional<QVariant>(QVariant(time)) : std::nullopt;
    }
    case Kind::Boolean:
    case Kind::Text:
        break;
    }
    // Boolean reaches here and returns the trimmed, half-width text.
    return QVariant(plain);
}

std::optional<QVariant> FieldInput::parseNumber(Kind kind, const QString &text)
{
    // The grid's own form reads back: its group separator between groups of three, its point.
    const QLocale locale;
    // Escaped because a separator such as '.' is special in a regular expression.
    const QString group = QRegularExpression::escape(locale.groupSeparator());
    const QString point = QRegularExpression::escape(locale.decimalPoint());
    QString fraction;
    // Money allows one to four fraction digits. A whole number gets no fraction at all, so "12.0"
    // is refused for it.
    if (kind == Kind::Money)
        fraction = QStringLiteral("(?:%1(\\d{1,4}))?").arg(point);
    else if (kind == Kind::Number)
        fraction = QStringLiteral("(?:%1(\\d+))?(?:[eE][+-]?\\d+)?").arg(point);
    // Digits are either grouped strictly in threes after one to three leading digits, or not
    // grouped at all. With ',' as the group separator, "1,234,567" and "1234567" match but "12,34"
    // does not.
    const QRegularExpression shape(
        QStringLiteral("^([+-]?)(\\d{1,3}(?:%1\\d{3})+|\\d+)%2$").arg(group, fraction));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString digits = m.captured(2);
    digits.remove(locale.groupSeparator());
    bool ok = false;
    if (kind == Kind::WholeNumber) {
        // A number outside the qlonglong range makes toLongLong fail, so the text is refused.
        const qlonglong number = (m.captured(1) + digits).toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    // The number is rebuilt with '.' as the point whatever the locale uses, e.g. "1.234,5" in a
    // comma-decimal locale becomes "1234.5".
    QString c = m.captured(1) + digits;
    if (m.capturedLength(3) > 0)
        c += QLatin1Char('.') + m.captured(3);
    // Money stays exact text: a server keeps more digits than a double holds.
    if (kind == Kind::Money)
        return DecimalText::parse(c).value();
    // The exponent has no capture group, so it is copied from the first e or E onward: "1.5e3"
    // gives "1.5" + "e3".
    const qsizetype exponent = text.indexOf(QRegularExpression(QStringLiteral("[eE]")));
    if (exponent > 0)
        c += text.mid(exponent);
    // The C locale reads the '.' that was put in above, whatever the user's locale is.
    const double number = QLocale::c().toDouble(c, &ok);
    return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
}

std::optional<QDateTime> FieldInput::parseDateTime(const QString &text, bool needTime)
{
    // Accepts '-', '/' or '.' between the date parts, and a space or 'T' before an optional time
    // with optional seconds and up to three fraction digits.
    static const QRegularExpression shape(QStringLiteral(
        R"(^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:(?:\s+|T)(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?$)"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch() || (needTime && m.capturedLength(4) == 0))
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QString fraction = m.captured(7);
    // The fraction is padded to milliseconds: ".5" becomes "500", which is 500 ms; ".05" becomes
    // "050", which is 50 ms.
    const int msec = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msec);
    // Dates out of range, such as 2024-02-30, are refused through QDate validity.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

QString FieldInput::refusal(const QString &field, const QString &text, Kind kind)
{
    QString expected;
    switch (kind) {
    case Kind::Money:
        // The example is formatted in the current locale, so it shows the point that parseNumber
        // expects.
        expected =
            QStringLiteral("金额，如 %1（最多四位小数）").arg(QLocale().toString(1234.5, 'f', 2));
        break;
    case Kind::WholeNumber:
        expected = QStringLiteral("整数，如 1234");
        break;
    case Kind::Number:
        expected = QStringLiteral("数字，如 %1").arg(QLocale().toString(12.5));
        break;
    case Kind::DateTime:
        expected = QStringLiteral("日期时间，如 2024-05-01 10:30:00 或 2024/5/1");
        break;
    case Kind::Date:
        expected = QStringLiteral("日期，如 2024-05-01 或 2024/5/1");
        break;
    case Kind::Time:
        expected = QStringLiteral("时间，如 10:30:00");
        break;
    case Kind::Boolean:
    case Kind::Text:
        expected = QStringLiteral("有效的值");
        break;
    }
    return QStringLiteral("“%1”不能填“%2”：应为%3。\n请改正，或按 Esc 放弃这次修改。")
        .arg(field, text, expected);
}

QString FieldInput::dateTimeText(const QDateTime &dateTime)
{
    // Milliseconds appear only when nonzero: 10:30:00.250 shows ".250", while 10:30:00.000 shows
    // only the seconds.
    return dateTime.toString(dateTime.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                    : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString FieldInput::moneyText(const QVariant &value)
{
    if (value.isNull())
        return {};
    QLocale locale;
    // Money stored as exact text keeps all of its digits; only the '.' is swapped for the locale's
    // point, and no groups are added.
    if (value.typeId() == QMetaType::QString) {
        if (const auto decimal = DecimalText::parse(value.toString().trimmed()))
            return QString(*decimal).replace(QLatin1Char('.'), locale.decimalPoint());
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A value that is neither decimal text nor a number is shown as stored.
    if (!ok)
        return value.toString();
    // Shortest digits that read back to the same double, without groups, e.g. 1234.5 shows as
    // "1234.5" in a '.' locale.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(number, 'f', QLocale::FloatingPointShortest);
}
