#pragma once

#include <QString>

// Blank tests on bank names and codes: blanks and control characters at either end do not
// count, as with the Windows Trim the stored data was written for.
class BlankText
{
public:
    static QString trimmed(const QString &text);
    static bool isBlank(const QString &text) { return trimmed(text).isEmpty(); }
    // Every character that trimmed() drops, but NUL: for trimming inside a statement.
    static QString characters();
};
