#pragma once

#include <QtGlobal>
#include <optional>

// Numbers written out as SQLite writes them when a number is read as text ("%lld", "%!.15g":
// 12, -3.5, 1234.0, 1.0e+40), without SQLite's own formatting, which is the dearest part of
// searching a table's numbers for digits. Only the forms that can be told exactly are written
// here; the rest is left to SQLite.
class SqliteNumberText
{
public:
    static constexpr int BufferSize = 32;
    // A real number SQLite writes as a plain decimal of at most 15 digits: units / 10^decimals.
    struct Decimal
    {
        quint64 units = 0;
        int decimals = 1; // 1 to 6: SQLite keeps one decimal, "12.0"
        bool negative = false;
    };
    static constexpr int MaxDecimals = 6;

    // The text's length; `out` holds at least BufferSize bytes.
    static int write(qint64 value, char *out);
    static int write(const Decimal &value, char *out);
    // -1 when the value is not one written here exactly (more than six decimals, more than 15
    // digits, infinite ...): ask SQLite then.
    static int write(double value, char *out);
    static std::optional<Decimal> decimal(double value);
};
