#pragma once

#include <QString>

// The one rule for blanks at either end of a name, a code or a caption: a code point up to
// U+0020, a Unicode White_Space character (U+00A0 and U+3000 among them) or a control
// character. Every blank test and trim of the program's data goes through here.
class BlankText
{
public:
    static QString trimmed(const QString &text);
    static bool isBlank(const QString &text) { return trimmed(text).isEmpty(); }
    // Every character that trimmed() drops, but NUL: for trimming inside a statement.
    static QString characters();
};
