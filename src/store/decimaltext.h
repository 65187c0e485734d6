#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

// Money as exact decimal text: "-1234.5", no '+', no leading or trailing zeros beyond the
// needed ones. A server keeps money as numeric(19,4), which a double cannot hold exactly: these
// keep every digit from the driver to the screen and back.
class DecimalText
{
public:
    // Plain decimal text ("12", "-0.50", ".5") in its shortest form; nothing for anything else.
    static std::optional<QString> parse(const QString &text);
    // A number, or text as the user or the locale writes it (group separators, the locale's
    // point, an exponent); nothing when it is no number.
    static std::optional<QString> fromValue(const QVariant &value);
    // Rounded half away from zero to exactly `places` decimals.
    static QString rounded(const QString &decimal, int places);
    // The exact sum of two texts in parse()'s form, in that form too.
    static QString sum(const QString &a, const QString &b);
    // With the locale's group separators and point, as "###,###,###0.00" shows it.
    static QString grouped(const QString &fixed, const QLocale &locale);
};
