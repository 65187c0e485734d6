#include "store/jetsql.h"

#include <QStringList>

namespace {
bool isWordChar(QChar c)
{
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
QString doubleQuoted(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// After the word TOP ending at end: the count of "TOP n" (not "TOP n PERCENT") and where the
// text goes on; no count when it is not that form.
QString topCount(const QString &s, qsizetype end, qsizetype *next)
{
    qsizetype j = end;
    while (j < s.size() && s.at(j).isSpace())
        ++j;
    qsizetype k = j;
    while (k < s.size() && s.at(k).isDigit() && s.at(k).unicode() < 0x80)
        ++k;
    qsizetype after = k;
    while (after < s.size() && s.at(after).isSpace())
        ++after;
    if (k == j || s.mid(after, 7).toUpper() == QStringLiteral("PERCENT"))
        return {};
    *next = after;
    return s.mid(j, k - j);
}

// The LIMIT a TOP turned into goes at the end, before a closing ';'.
QString withLimit(const QString &out, const QString &limit)
{
    if (limit.isEmpty())
        return out;
    qsizetype end = out.size();
    while (end > 0 && (out.at(end - 1).isSpace() || out.at(end - 1) == QLatin1Char(';')))
        --end;
    return out.left(end) + QStringLiteral(" LIMIT ") + limit + out.mid(end);
}

bool afterSelect(const QString &lastWord, const QString &beforeLast)
{
    return lastWord == QStringLiteral("SELECT") ||
           ((lastWord == QStringLiteral("DISTINCT") || lastWord == QStringLiteral("ALL")) &&
            beforeLast == QStringLiteral("SELECT"));
}

// Whether the word before '(' at next is a function called, not a table's name.
bool isCall(const QString &s, qsizetype next, const QString &lastWord)
{
    while (next < s.size() && s.at(next).isSpace())
        ++next;
    return next < s.size() && s.at(next) == QLatin1Char('(') &&
           lastWord != QStringLiteral("INTO") && lastWord != QStringLiteral("TABLE") &&
           lastWord != QStringLiteral("ON") && lastWord != QStringLiteral("EXISTS");
}

// One pass outside literals. Without names: Jet to SQLite; with them: the files' SQLite
// dialect to the server's.
QString rewrite(const QString &s, const QHash<QString, QString> *names)
{
    const auto name = [names](const QString &written) {
        return doubleQuoted(names->value(written.toLower(), written));
    };
    QString out;
    QString limit;
    QString lastWord;   // upper case, the last keyword or name outside literals
    QString beforeLast; // the one before it
    int selects = 0;    // TOP is translated on the outermost, first SELECT only
    qsizetype i = 0;
    const auto note = [&](const QString &word) {
        beforeLast = lastWord;
        lastWord = word;
    };
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QString text = literalText(s, i, c);
            if (names && c == QLatin1Char('"') && names->contains(text.toLower())) {
                out += name(text); // a name, as SQLite reads it when there is one
            } else if (!names && lastWord == QStringLiteral("LIKE")) {
                bool needsEscape = false;
                out += singleQuoted(likePattern(text, &needsEscape));
                if (needsEscape)
                    out += QStringLiteral(" ESCAPE '\\'");
            } else {
                out += singleQuoted(text);
            }
            note(QStringLiteral("'"));
        } else if (c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('`');
            const qsizetype end = s.indexOf(close, i + 1);
            const qsizetype stop = end < 0 ? s.size() : end + 1;
            out +=
                names ? name(s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1)) : s.mid(i, stop - i);
            i = stop;
            note(QStringLiteral("[]"));
        } else if (c == QLatin1Char('&')) {
            out += QStringLiteral("||");
            ++i;
            note(QStringLiteral("&"));
        } else if (isWordChar(c)) {
            qsizetype end = i;
            while (end < s.size() && isWordChar(s.at(end)))
                ++end;
            const QString word = s.mid(i, end - i);
            const QString upper = word.toUpper();
            if (upper == QStringLiteral("TOP") && afterSelect(lastWord, beforeLast) &&
                selects == 1 && limit.isEmpty()) {
                // TOP n (not TOP n PERCENT) becomes a LIMIT at the end.
                limit = topCount(s, end, &i);
                if (!limit.isEmpty())
                    continue;
            }
            if (upper == QStringLiteral("SELECT"))
                ++selects;
            if (!names)
                out += word;
            else if (upper == QStringLiteral("LIKE"))
                out += QStringLiteral("ILIKE"); // SQLite's LIKE ignores the case of letters
            else if (upper == QStringLiteral("IFNULL") && isCall(s, end, lastWord))
                out += QStringLiteral("COALESCE");
            else if (!word.at(0).isDigit() && names->contains(word.toLower()) &&
                     !isCall(s, end, lastWord))
                out += name(word);
            else
                out += word;
            i = end;
            note(upper);
        } else {
            out += c;
            ++i;
            if (!c.isSpace())
                note(QString(c));
        }
    }
    return withLimit(out, limit);
}
} // namespace

QString JetSql::translate(const QString &statement)
{
    return rewrite(statement, nullptr);
}

QString JetSql::forServer(const QString &statement, const QHash<QString, QString> &names)
{
    return rewrite(statement, &names);
}
