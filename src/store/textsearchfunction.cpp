#include "store/textsearchfunction.h"

#include "store/sqlitenumbertext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace {
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool hasAsciiLetter(const QByteArray &text)
{
    for (char c : text) {
        if (lower(c) >= 'a' && lower(c) <= 'z')
            return true;
    }
    return false;
}

bool containsBytes(const char *haystack, int size, const QByteArray &needle, bool letters)
{
    const int length = int(needle.size());
    if (length == 0)
        return true;
    const int last = size - length;
    if (last < 0)
        return false;
    const char *wanted = needle.constData();
    if (!letters) {
        // Values are short: memchr() and memcmp() beat memmem(), whose set-up costs more than
        // the search.
        const char *end = haystack + last + 1;
        for (const char *at = haystack; at < end; ++at) {
            at = static_cast<const char *>(std::memchr(at, wanted[0], size_t(end - at)));
            if (!at)
                return false;
            if (at[length - 1] == wanted[length - 1] &&
                std::memcmp(at, wanted, size_t(length)) == 0)
                return true;
        }
        return false;
    }
    for (int i = 0; i <= last; ++i) {
        if (lower(haystack[i]) != wanted[0])
            continue;
        int j = 1;
        while (j < length && lower(haystack[i + j]) == wanted[j])
            ++j;
        if (j == length)
            return true;
    }
    return false;
}

// What one statement's text argument turns into, kept by SQLite as long as the argument stays.
struct Needle
{
    QByteArray folded;
    bool letters = false;
    bool inNumbers = false;
    int digits = 0;        // the needle's length when it is digits alone
    double wholeFloor = 0; // numbers below it have fewer whole digits than such a needle
};

Needle needleOf(const QByteArray &text)
{
    Needle needle{TextSearchFunction::fold(text), hasAsciiLetter(text),
                  TextSearchFunction::couldBeInNumber(text)};
    const bool digitsOnly = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (digitsOnly) {
        needle.digits = int(text.size());
        // 10^(digits-1), a hair under so that rounding keeps every number that could hold it.
        if (needle.digits >= 2)
            needle.wholeFloor = std::pow(10.0, needle.digits - 1) * (1 - 1e-9);
    }
    return needle;
}

// 1 or 0 when the number, written out as SQLite writes it, holds the needle or not; -1 when
// only SQLite can write it out. A number too short to hold a needle of digits is not written.
int numberContains(sqlite3_value *value, const Needle &needle)
{
    char text[SqliteNumberText::BufferSize];
    int length = 0;
    if (sqlite3_value_type(value) == SQLITE_INTEGER) {
        const auto number = qint64(sqlite3_value_int64(value));
        if (std::fabs(double(number)) < needle.wholeFloor)
            return 0;
        length = SqliteNumberText::write(number, text);
    } else {
        const double number = sqlite3_value_double(value);
        const std::optional<SqliteNumberText::Decimal> plain = SqliteNumberText::decimal(number);
        if (!plain) // SQLite's own forms hold at most 18 digits in a row ("0.000" and 15)
            return needle.digits > 18 ? 0 : -1;
        // A plain decimal's digits in a row: its whole part, or at most six decimals.
        if (needle.digits > SqliteNumberText::MaxDecimals && std::fabs(number) < needle.wholeFloor)
            return 0;
        length = SqliteNumberText::write(*plain, text);
    }
    return containsBytes(text, length, needle.folded, needle.letters) ? 1 : 0;
}

void freeNeedle(void *needle)
{
    delete static_cast<Needle *>(needle);
}

void search(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    auto *needle = static_cast<Needle *>(sqlite3_get_auxdata(context, 0));
    if (!needle) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        const QByteArray bytes(text ? text : "", sqlite3_value_bytes(argv[0]));
        needle = new Needle(needleOf(bytes));
        sqlite3_set_auxdata(context, 0, needle, freeNeedle);
        needle = static_cast<Needle *>(sqlite3_get_auxdata(context, 0));
        if (!needle) {
            sqlite3_result_error_nomem(context);
            return;
        }
    }
    for (int i = 1; i < argc; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_NULL:
            continue;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            if (!needle->inNumbers)
                continue;
            if (const int found = numberContains(argv[i], *needle); found >= 0) {
                if (found) {
                    sqlite3_result_int(context, 1);
                    return;
                }
                continue;
            }
            break;
        default:
            break;
        }
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
        if (text &&
            containsBytes(text, sqlite3_value_bytes(argv[i]), needle->folded, needle->letters)) {
            sqlite3_result_int(context, 1);
            return;
        }
    }
    sqlite3_result_int(context, 0);
}
} // namespace

QString TextSearchFunction::name()
{
    return QStringLiteral("velmora_contains");
}

bool TextSearchFunction::install(const QVariant &handle)
{
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    auto *db = *static_cast<sqlite3 *const *>(handle.data());
    if (!db)
        return false;
    return sqlite3_create_function_v2(db, name().toUtf8().constData(), -1,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, search, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool TextSearchFunction::contains(const QByteArray &haystack, const QByteArray &foldedNeedle)
{
    return containsBytes(haystack.constData(), int(haystack.size()), foldedNeedle,
                         hasAsciiLetter(foldedNeedle));
}

QByteArray TextSearchFunction::fold(const QByteArray &text)
{
    QByteArray folded = text;
    for (char &c : folded)
        c = lower(c);
    return folded;
}

// As SQLite writes numbers out: 12, -3.5, 1.0e+40, Inf.
bool TextSearchFunction::couldBeInNumber(const QByteArray &text)
{
    for (char c : text) {
        if (!std::strchr("0123456789.+-eEiInNfF", c) || c == '\0')
            return false;
    }
    return true;
}
