#include "store/decimaltext.h"

#include <QRegularExpression>

std::optional<QString> DecimalText::parse(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral(R"(^([+-]?)(\d*)(?:\.(\d*))?$)"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    QString whole = m.captured(2);
    QString fraction = m.captured(3);
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString result = whole;
    if (!fraction.isEmpty())
        result += QLatin1Char('.') + fraction;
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
        return parse(QString::number(number, 'f', QLocale::FloatingPointShortest));
    }
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (auto plain = parse(text))
        return plain;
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
    const bool up = fraction.size() > places && fraction.at(places) >= QLatin1Char('5');
    fraction = fraction.left(places).leftJustified(places, QLatin1Char('0'));
    QString all = whole + fraction;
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
    const bool zero = !result.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative && !zero ? QLatin1Char('-') + result : result;
}

QString DecimalText::grouped(const QString &fixed, const QLocale &locale)
{
    const bool negative = fixed.startsWith(QLatin1Char('-'));
    const QString digits = negative ? fixed.mid(1) : fixed;
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? digits : digits.left(point);
    QString result;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            result += locale.groupSeparator();
        result += whole.at(i);
    }
    if (point >= 0)
        result += locale.decimalPoint() + digits.mid(point + 1);
    return negative ? locale.negativeSign() + result : result;
}
