/*
 * Handles money as exact decimal text, going through a double only when the input already is one
 * or only an exponent form parses. parse() checks and normalizes text, and fromValue() brings
 * driver or user values into that form by trying plain text, then the locale's writing, then a
 * double. rounded(), sum() and grouped() work digit by digit on strings, so no digit is lost
 * however long the number.
 */
#include "store/decimaltext.h"

#include <QRegularExpression>

std::optional<QString> DecimalText::parse(const QString &text)
{
    // Optional sign, whole digits, optional point and fraction digits; either digit run may be
    // empty, but the next check rejects both empty, so "-", "." and "" give nothing.
    static const QRegularExpression shape(QStringLiteral(R"(^([+-]?)(\d*)(?:\.(\d*))?$)"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    QString whole = m.captured(2);
    QString fraction = m.captured(3);
    // Leading zeros go but one stays: "007" becomes "7", "000" becomes "0", and an empty whole
    // part, as in ".5", becomes "0".
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString result = whole;
    if (!fraction.isEmpty())
        result += QLatin1Char('.') + fraction;
    // A minus survives only on a nonzero result, so "-0.00" comes out as "0"; a '+' is always
    // dropped.
    if (m.captured(1) == QLatin1String("-") && result != QLatin1String("0"))
        result.prepend(QLatin1Char('-'));
    return result;
}

std::optional<QString> DecimalText::fromValue(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (!qIsFinite(number))
            return std::nullopt;
        // The shortest fixed-notation text that reads back as the same double, so 0.1 gives "0.1"
        // rather than its binary expansion.
        return parse(QString::number(number, 'f', QLocale::FloatingPointShortest));
    }
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (auto plain = parse(text))
        return plain;
    // With a German default locale "1.234,5" loses its group dot and gets a point for its comma,
    // giving "1234.5".
    const QLocale locale;
    QString local = text;
    local.remove(locale.groupSeparator());
    local.replace(locale.decimalPoint(), QStringLiteral("."));
    if (auto written = parse(local))
        return written;
    // An exponent, say: through a double, as such text always went.
    bool ok = false;
    double number = locale.toDouble(text, &ok);
    if (!ok)
        number = QLocale::c().toDouble(text, &ok);
    return ok ? fromValue(number) : std::nullopt;
}

QString DecimalText::rounded(const QString &decimal, int places)
{
    const bool negative = decimal.startsWith(QLatin1Char('-'));
    const QString digits = negative ? decimal.mid(1) : decimal;
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    // Only the first dropped digit decides: at 2 places "1.995" sees '5' and rounds up, "1.994"
    // sees '4' and truncates.
    const bool up = fraction.size() > places && fraction.at(places) >= QLatin1Char('5');
    fraction = fraction.left(places).leftJustified(places, QLatin1Char('0'));
    QString all = whole + fraction;
    // The carry runs through whole and fraction digits as one string: "9.995" at 2 places turns
    // "999" into "1000", giving "10.00".
    if (up) {
        qsizetype i = all.size() - 1;
        while (i >= 0 && all.at(i) == QLatin1Char('9'))
            all[i--] = QLatin1Char('0');
        if (i >= 0)
            all[i] = QChar(all.at(i).unicode() + 1);
        else
            all.prepend(QLatin1Char('1'));
    }
    whole = all.left(all.size() - places);
    fraction = all.right(places);
    QString result = whole + (places > 0 ? QLatin1Char('.') + fraction : QString());
    // A result of only zeros, as "-0.004" at 2 places giving "0.00", loses its minus.
    const bool zero = !result.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative && !zero ? QLatin1Char('-') + result : result;
}

namespace {

struct Digits
{
    bool negative = false;
    QString all; // whole and fraction digits, the point left out
};

// Pads the whole part on the left and the fraction on the right so both operands line up digit for
// digit: "3.5" with width 2 and 2 places gives "0350".
Digits digitsOf(const QString &decimal, qsizetype wholeWidth, qsizetype places)
{
    Digits d;
    d.negative = decimal.startsWith(QLatin1Char('-'));
    const QString text = d.negative ? decimal.mid(1) : decimal;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    d.all = whole.rightJustified(wholeWidth, QLatin1Char('0')) +
            fraction.leftJustified(places, QLatin1Char('0'));
    return d;
}

// a + b or a - b on equally long digit strings; for a subtraction a must not be smaller.
QString combine(const QString &a, const QString &b, bool subtract)
{
    QString result(a.size() + 1, QLatin1Char('0'));
    int carry = 0;
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        int digit = a.at(i).digitValue() +
                    (subtract ? -(b.at(i).digitValue() + carry) : b.at(i).digitValue() + carry);
        carry = 0;
        if (digit < 0) {
            digit += 10;
            carry = 1;
        } else if (digit > 9) {
            digit -= 10;
            carry = 1;
        }
        result[i + 1] = QChar(u'0' + digit);
    }
    if (carry && !subtract)
        result[0] = QLatin1Char('1');
    return result;
}

qsizetype wholeLength(const QString &decimal)
{
    const qsizetype start = decimal.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype point = decimal.indexOf(QLatin1Char('.'));
    return (point < 0 ? decimal.size() : point) - start;
}

qsizetype fractionLength(const QString &decimal)
{
    const qsizetype point = decimal.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : decimal.size() - point - 1;
}

} // namespace

QString DecimalText::sum(const QString &a, const QString &b)
{
    const qsizetype wholeWidth = qMax(wholeLength(a), wholeLength(b));
    const qsizetype places = qMax(fractionLength(a), fractionLength(b));
    Digits x = digitsOf(a, wholeWidth, places);
    Digits y = digitsOf(b, wholeWidth, places);
    bool negative = x.negative;
    QString all;
    if (x.negative == y.negative) {
        all = combine(x.all, y.all, false);
    } else {
        // With differing signs the larger magnitude is subtracted from and lends its sign: -5 + 3
        // compares "5" with "3", keeps x and gives "-2".
        if (x.all < y.all) { // same length, so text order is number order
            std::swap(x, y);
            negative = x.negative;
        }
        all = combine(x.all, y.all, true);
    }
    QString text = all.left(all.size() - places);
    if (places > 0)
        text += QLatin1Char('.') + all.right(places);
    // parse() strips the padding zeros and the spare carry digit and turns "-0" into "0".
    return parse((negative ? QStringLiteral("-") : QString()) + text).value();
}

QString DecimalText::grouped(const QString &fixed, const QLocale &locale)
{
    const bool negative = fixed.startsWith(QLatin1Char('-'));
    const QString digits = negative ? fixed.mid(1) : fixed;
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? digits : digits.left(point);
    QString result;
    // A separator goes before each whole digit that has a nonzero multiple of three digits after
    // it: "1234567" becomes 1,234,567.
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            result += locale.groupSeparator();
        result += whole.at(i);
    }
    if (point >= 0)
        result += locale.decimalPoint() + digits.mid(point + 1);
    return negative ? locale.negativeSign() + result : result;
}
