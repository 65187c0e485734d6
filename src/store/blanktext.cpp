/*
 * Trims blanks by one rule, scanning in from both ends: code points up to U+0020, Unicode white
 * space, and control characters.
 */
#include "store/blanktext.h"

namespace {
// QChar::isSpace() is exactly White_Space: the separator categories and U+0009-000D, U+0085.
bool isTrimmable(QChar c)
{
    return c.unicode() <= 0x20 || c.isSpace() || c.category() == QChar::Other_Control;
}
} // namespace

QString BlankText::trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmable(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString BlankText::characters()
{
    static const QString all = [] {
        QString result;
        // The set is built once, starting at U+0001 and stopping below the surrogate range, so it
        // never holds NUL or a surrogate half.
        for (char16_t c = 1; c < 0xD800; ++c) {
            if (isTrimmable(QChar(c)))
                result += QChar(c);
        }
        return result;
    }();
    return all;
}
