#pragma once

#include "store/fieldkind.h"

#include <QString>
#include <QVariant>
#include <optional>

// What the user types into a field, read as a value of the field's kind. Text that is no such
// value is refused with a message naming the field and the text; it is never dropped quietly.
class FieldInput
{
public:
    enum class Kind
    {
        Text,
        Money,
        WholeNumber,
        Number,
        DateTime,
        Date,
        Time,
        Boolean
    };

    // SQLite's affinity rules tell whole numbers and numbers apart among the plain columns.
    static Kind kindOf(FieldKind kind, const QString &declaredType);

    // The value to store: a blank non-text field is NULL. Nothing when the text is refused.
    static std::optional<QVariant> parse(Kind kind, const QString &text);
    // Full-width digits, signs and punctuation of a Chinese input method as their ASCII forms.
    static QString halfWidth(const QString &text);
    static QString refusal(const QString &field, const QString &text, Kind kind);

    // How an editor shows a stored date-time: seconds always, fractions only when there are.
    static QString dateTimeText(const QDateTime &dateTime);
    // Money as an editor shows it, so that it reads back: the locale's decimal point, no groups.
    static QString moneyText(const QVariant &value);

private:
    static std::optional<QVariant> parseNumber(Kind kind, const QString &text);
    static std::optional<QDateTime> parseDateTime(const QString &text, bool needTime);
};
