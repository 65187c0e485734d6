#include "store/sqlitenumbertext.h"

#include <cmath>

namespace {
// Digits of a whole number, right to left from `end`; returns where they start.
char *digitsBefore(char *end, quint64 value)
{
    do {
        *--end = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return end;
}

int copied(const char *from, const char *to, char *out)
{
    int length = 0;
    while (from < to)
        out[length++] = *from++;
    return length;
}
} // namespace

int SqliteNumberText::write(qint64 value, char *out)
{
    char buffer[BufferSize];
    char *end = buffer + BufferSize;
    // Through quint64, so that the smallest qint64 has a magnitude too.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    char *start = digitsBefore(end, magnitude);
    if (value < 0)
        *--start = '-';
    return copied(start, end, out);
}

std::optional<SqliteNumberText::Decimal> SqliteNumberText::decimal(double value)
{
    if (value == 0)
        return Decimal{0, 1, false}; // SQLite writes -0.0 without its sign
    // A value of at most 15 significant digits is the nearest double to that decimal, and
    // "%.15g" gives the decimal back: money and most stored amounts. Below 1e-4 and from 1e15
    // SQLite switches to an exponent.
    static constexpr qint64 Scales[] = {100, 1000000};
    static constexpr int Decimals[] = {2, MaxDecimals};
    static constexpr qint64 Limit = 1000000000000000; // 10^15: 15 digits at most
    const double magnitude = std::fabs(value);
    for (int i = 0; i < 2; ++i) {
        const double scaled = magnitude * double(Scales[i]);
        if (!(scaled < double(Limit)))
            return std::nullopt;
        const auto whole = qint64(std::llround(scaled));
        if (whole == 0 || double(whole) / double(Scales[i]) != magnitude)
            continue;
        if (whole < Scales[i] / 10000)
            return std::nullopt;
        Decimal decimal{quint64(whole), Decimals[i], value < 0};
        while (decimal.decimals > 1 && decimal.units % 10 == 0) { // one decimal stays
            decimal.units /= 10;
            --decimal.decimals;
        }
        return decimal;
    }
    return std::nullopt;
}

int SqliteNumberText::write(const Decimal &value, char *out)
{
    char buffer[BufferSize];
    char *end = buffer + BufferSize;
    quint64 rest = value.units;
    char *start = end;
    for (int d = 0; d < value.decimals; ++d) {
        *--start = char('0' + rest % 10);
        rest /= 10;
    }
    *--start = '.';
    start = digitsBefore(start, rest);
    if (value.negative)
        *--start = '-';
    return copied(start, end, out);
}

int SqliteNumberText::write(double value, char *out)
{
    const std::optional<Decimal> plain = decimal(value);
    return plain ? write(*plain, out) : -1;
}
