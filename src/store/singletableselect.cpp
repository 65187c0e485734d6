/*
 * Recognises a plain single-table SELECT by tokenizing the statement and walking the tokens:
 * SELECT, then * or a comma list of bare names, FROM and one bare table name, then a tail of only
 * WHERE, ORDER, LIMIT or a final semicolon, with no grouping, join, compound or second statement
 * outside parentheses. Whitespace and comments are dropped while tokenizing, and an unclosed quote
 * leaves the statement unrecognised. A recognised statement keeps its text and the offset just
 * past SELECT, so that a column can be spliced in front of the others.
 */
#include "store/singletableselect.h"

#include <QList>

namespace {
// end is the offset just past the token in the statement text, which lets parse find where SELECT
// ends.
struct Token
{
    enum Kind
    {
        Word,
        Identifier,
        Literal,
        Symbol
    };
    Kind kind;
    QString text; // identifiers unquoted, words as written
    qsizetype end;
};

// Characters above ASCII count as word characters, so names in other scripts form single Word
// tokens.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c.unicode() > 0x7f;
}

// Reads text quoted by open/close, where a doubled close stands for itself. Returns the
// position after the closing character, or -1 when the quote is not closed.
qsizetype readQuoted(const QString &sql, qsizetype from, QChar close, QString &text)
{
    // For quote, double quote and backtick a doubled close adds one close character, e.g. 'it''s'
    // reads it's; a ] always ends a bracketed name.
    for (qsizetype i = from + 1; i < sql.size(); ++i) {
        if (sql.at(i) != close) {
            text += sql.at(i);
        } else if (close != QLatin1Char(']') && i + 1 < sql.size() && sql.at(i + 1) == close) {
            text += close;
            ++i;
        } else {
            return i + 1;
        }
    }
    return -1;
}

std::optional<QList<Token>> tokenize(const QString &sql)
{
    QList<Token> tokens;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // A line comment runs to its newline, or to the end when there is none.
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? sql.size() : end + 1;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // An unclosed block comment swallows the rest of the statement.
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
                   c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString text;
            const qsizetype end = readQuoted(sql, i, close, text);
            if (end < 0)
                return std::nullopt;
            // Single quotes make a Literal; double quotes, backticks and brackets make an
            // Identifier with its quoting removed.
            tokens.append({c == QLatin1Char('\'') ? Token::Literal : Token::Identifier, text, end});
            i = end;
        } else if (isWordChar(c)) {
            qsizetype end = i;
            while (end < sql.size() && isWordChar(sql.at(end)))
                ++end;
            tokens.append({Token::Word, sql.mid(i, end - i), end});
            i = end;
        } else {
            // Any other character, including '.', '(' and ',', becomes a one-character Symbol.
            tokens.append({Token::Symbol, QString(c), i + 1});
            ++i;
        }
    }
    return tokens;
}

bool isWord(const Token &token, const char *word)
{
    return token.kind == Token::Word &&
           token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const Token &token, char symbol)
{
    return token.kind == Token::Symbol && token.text == QLatin1Char(symbol);
}

// A bare column or table name: no qualifier, alias or expression follows it.
bool isName(const Token &token)
{
    if (token.kind == Token::Identifier)
        return !token.text.isEmpty();
    // Words starting with a digit are numbers, not names, and FROM is excluded so that 'SELECT
    // FROM t' is refused; an empty quoted identifier is refused too.
    return token.kind == Token::Word && !token.text.at(0).isDigit() && !isWord(token, "FROM");
}

// What may follow the table: a filter, an order and a limit, nothing that brings in other rows
// or folds rows together.
bool isPlainTail(const QList<Token> &tokens, qsizetype from)
{
    // No tail at all is allowed.
    if (from == tokens.size())
        return true;
    // The tail must open with one of these, so an alias as in 't x' or a dot as in 's.t' fails
    // here.
    if (!isWord(tokens.at(from), "WHERE") && !isWord(tokens.at(from), "ORDER") &&
        !isWord(tokens.at(from), "LIMIT") && !isSymbol(tokens.at(from), ';'))
        return false;
    static const char *const foreign[] = {"GROUP",  "HAVING", "UNION", "INTERSECT",
                                          "EXCEPT", "WINDOW", "JOIN",  "FROM"};
    // Words inside parentheses are skipped, so a subquery such as WHERE id IN (SELECT id FROM u)
    // does not trip the word list.
    int depth = 0;
    for (qsizetype i = from; i < tokens.size(); ++i) {
        const Token &token = tokens.at(i);
        if (isSymbol(token, '('))
            ++depth;
        else if (isSymbol(token, ')'))
            --depth;
        else if (isSymbol(token, ';') && i + 1 != tokens.size())
            return false; // a second statement
        if (depth != 0)
            continue;
        for (const char *word : foreign)
            if (isWord(token, word))
                return false;
    }
    // Unbalanced parentheses refuse the statement.
    return depth == 0;
}
} // namespace

SingleTableSelect::SingleTableSelect(QString statement, qsizetype afterSelect, QString table)
    : m_statement(std::move(statement)), m_afterSelect(afterSelect), m_table(std::move(table))
{
}

std::optional<SingleTableSelect> SingleTableSelect::parse(const QString &statement)
{
    const std::optional<QList<Token>> scanned = tokenize(statement);
    if (!scanned)
        return std::nullopt;
    const QList<Token> &tokens = *scanned;
    // Reading past the end yields an empty Symbol that no test matches, so short statements fail
    // the checks instead of indexing out of range.
    auto at = [&tokens](qsizetype i) {
        static const Token none{Token::Symbol, QString(), 0};
        return i < tokens.size() ? tokens.at(i) : none;
    };

    if (!isWord(at(0), "SELECT"))
        return std::nullopt;
    qsizetype i = 1;
    // A trailing comma fails the name test, and a qualified name such as t.a stops the list at the
    // dot and then fails the FROM test.
    if (isSymbol(at(i), '*')) {
        ++i;
    } else {
        while (true) {
            if (!isName(at(i)))
                return std::nullopt;
            ++i;
            if (!isSymbol(at(i), ','))
                break;
            ++i;
        }
    }
    if (!isWord(at(i), "FROM") || !isName(at(i + 1)))
        return std::nullopt;
    const QString table = at(i + 1).text;
    if (!isPlainTail(tokens, i + 2))
        return std::nullopt;
    // tokens.first().end is the offset right after SELECT, since the first token has been shown to
    // be that word.
    return SingleTableSelect(statement, tokens.first().end, table);
}

QString SingleTableSelect::withLeadingColumn(const QString &expression) const
{
    // With 'SELECT a FROM t' and expression 'rowid', the text after SELECT is ' a FROM t', giving
    // 'SELECT rowid, a FROM t'.
    return QStringLiteral("SELECT ") + expression + QLatin1Char(',') +
           m_statement.mid(m_afterSelect);
}
