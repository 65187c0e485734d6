/*
 * Translates one Jet SQL statement to SQLite in a single left-to-right pass that copies text
 * through token by token. Quoted literals, bracketed or backquoted names, the & operator and words
 * each get their own handling. The last two tokens are remembered so a LIKE pattern or a TOP after
 * SELECT can be recognised. A TOP count is cut out where it stands and, once the scan ends,
 * appended as LIMIT ahead of any trailing semicolons and whitespace.
 */
#include "access/jetsql.h"

#include <QStringList>

namespace {
bool isWordChar(QChar c)
{
    // Any non-ASCII character counts as part of a word, so names in other scripts are read whole.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() > 0x7f;
}

// The text of a quoted literal (without its quotes, doubled quotes made single).
QString literalText(const QString &s, qsizetype &i, QChar quote)
{
    QString text;
    ++i;
    while (i < s.size()) {
        if (s.at(i) == quote) {
            if (i + 1 < s.size() && s.at(i + 1) == quote) {
                text += quote;
                i += 2;
                continue;
            }
            ++i;
            return text;
        }
        text += s.at(i++);
    }
    return text; // unclosed: SQLite will say so
}

// Always emits a single-quoted SQLite literal, so a Jet double-quoted string is no longer read as
// an identifier.
QString singleQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Jet's LIKE wildcards to SQLite's; SQLite's own wildcards, literal in Jet, are escaped.
QString likePattern(const QString &jet, bool *needsEscape)
{
    QString out;
    for (qsizetype i = 0; i < jet.size(); ++i) {
        const QChar c = jet.at(i);
        if (c == QLatin1Char('*')) {
            out += QLatin1Char('%');
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('_');
        } else if (c == QLatin1Char('[') && i + 2 < jet.size() &&
                   jet.at(i + 2) == QLatin1Char(']') &&
                   QStringLiteral("*?#[").contains(jet.at(i + 1))) {
            out += jet.at(i + 1); // [*] is a literal *
            i += 2;
        } else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
            *needsEscape = true;
        } else {
            out += c;
        }
    }
    return out;
}
} // namespace

QString JetSql::translate(const QString &statement)
{
    QString out;
    QString limit;
    QString lastWord;   // upper case, the last keyword or name outside literals
    QString beforeLast; // the one before it
    int selects = 0;    // TOP is translated on the outermost, first SELECT only
    qsizetype i = 0;
    const QString &s = statement;
    while (i < s.size()) {
        const QChar c = s.at(i);
        // Both quote kinds are literals here. The text is re-emitted single-quoted, and as a LIKE
        // pattern when LIKE was the token just before.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QString text = literalText(s, i, c);
            if (lastWord == QStringLiteral("LIKE")) {
                bool needsEscape = false;
                out += singleQuoted(likePattern(text, &needsEscape));
                if (needsEscape)
                    out += QStringLiteral(" ESCAPE '\\'");
            } else {
                out += singleQuoted(text);
            }
            // A literal counts as a token, so it moves SELECT out of the last-word slot and TOP
            // after it is no longer recognised.
            beforeLast = lastWord;
            lastWord = QStringLiteral("'");
        } else if (c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('`');
            const qsizetype end = s.indexOf(close, i + 1);
            const qsizetype stop = end < 0 ? s.size() : end + 1;
            out += s.mid(i, stop - i);
            i = stop;
            beforeLast = lastWord;
            lastWord = QStringLiteral("[]");
        } else if (c == QLatin1Char('&')) {
            out += QStringLiteral("||");
            ++i;
            beforeLast = lastWord;
            lastWord = QStringLiteral("&");
        } else if (isWordChar(c)) {
            qsizetype end = i;
            while (end < s.size() && isWordChar(s.at(end)))
                ++end;
            const QString word = s.mid(i, end - i);
            const QString upper = word.toUpper();
            // TOP is recognised only straight after SELECT, or after SELECT DISTINCT or SELECT
            // ALL.
            const bool afterSelect =
                lastWord == QStringLiteral("SELECT") ||
                ((lastWord == QStringLiteral("DISTINCT") || lastWord == QStringLiteral("ALL")) &&
                 beforeLast == QStringLiteral("SELECT"));
            // selects == 1 keeps this to the first SELECT met, before any second SELECT appears.
            // An empty limit allows only one TOP to be taken.
            if (upper == QStringLiteral("TOP") && afterSelect && selects == 1 && limit.isEmpty()) {
                // TOP n (not TOP n PERCENT) becomes a LIMIT at the end.
                qsizetype j = end;
                while (j < s.size() && s.at(j).isSpace())
                    ++j;
                qsizetype k = j;
                // Only ASCII digits count. Example: SELECT TOP 5 name FROM t skips TOP, the 5 and
                // the following space, so out continues with name and limit holds 5.
                while (k < s.size() && s.at(k).isDigit() && s.at(k).unicode() < 0x80)
                    ++k;
                qsizetype after = k;
                while (after < s.size() && s.at(after).isSpace())
                    ++after;
                const bool percent = s.mid(after, 7).toUpper() == QStringLiteral("PERCENT");
                // TOP with no number, or TOP n PERCENT, is copied as an ordinary word.
                if (k > j && !percent) {
                    limit = s.mid(j, k - j);
                    i = after;
                    continue;
                }
            }
            if (upper == QStringLiteral("SELECT"))
                ++selects;
            out += word;
            i = end;
            beforeLast = lastWord;
            lastWord = upper;
        } else {
            out += c;
            ++i;
            // Whitespace is copied but never becomes a token, so SELECT followed by several spaces
            // and TOP still matches.
            if (!c.isSpace()) {
                beforeLast = lastWord;
                lastWord = QString(c);
            }
        }
    }
    if (limit.isEmpty())
        return out;
    // Example: SELECT name FROM t; becomes SELECT name FROM t LIMIT 5;
    qsizetype end = out.size();
    while (end > 0 && (out.at(end - 1).isSpace() || out.at(end - 1) == QLatin1Char(';')))
        --end;
    return out.left(end) + QStringLiteral(" LIMIT ") + limit + out.mid(end);
}
