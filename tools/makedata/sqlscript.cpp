/*
 * Splits an SQL script into single statements and runs them inside one transaction. runFile reads
 * the file as UTF-8, split cuts it at semicolons outside quotes and drops "--" comments, and
 * runAll executes the statements in order. The first failing statement rolls the transaction back
 * and throws a BuildError naming the file, the statement's number and its first line.
 */
#include "sqlscript.h"

#include "builderror.h"
#include "textfiles.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

void flush(QString &current, QStringList &statements)
{
    // Trimming means runs like ";;" or whitespace after the last semicolon add no empty statement.
    const QString statement = current.trimmed();
    if (!statement.isEmpty())
        statements.append(statement);
    current.clear();
}

} // namespace

QStringList SqlScript::split(const QString &script)
{
    QStringList statements;
    QString current;
    QChar quote; // the quote that opened the literal or name we are in, if any
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        // Inside a quote a ';' or "--" is copied as text, so 'a;b' stays within one statement.
        if (!quote.isNull()) {
            // A doubled quote closes and reopens at once, so it needs no case of its own.
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == QLatin1Char('-') && script.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            // Stops just before the newline, so the loop's ++i lands on it and the newline is
            // kept; a comment at the very end of the script sets i to the last index and ends the
            // loop.
            i = (end < 0 ? script.size() : end) - 1;
        } else if (c == QLatin1Char(';')) {
            flush(current, statements);
        } else {
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                quote = c;
            current += c;
        }
    }
    // Keeps a final statement that has no closing semicolon.
    flush(current, statements);
    return statements;
}

void SqlScript::runFile(QSqlDatabase db, const QString &path)
{
    const QStringList statements = split(TextFiles::readUtf8(path));
    // A transaction that cannot start throws before any statement runs.
    if (!db.transaction())
        throw BuildError(QStringLiteral("%1: %2").arg(path, db.lastError().text()));
    runAll(db, statements, path);
    if (!db.commit())
        throw BuildError(QStringLiteral("%1: %2").arg(path, db.lastError().text()));
}

void SqlScript::runAll(QSqlDatabase db, const QStringList &statements, const QString &path)
{
    QSqlQuery query(db);
    for (qsizetype n = 0; n < statements.size(); ++n) {
        if (query.exec(statements.at(n)))
            continue;
        const QString error = query.lastError().text();
        // Undoes the statements that already ran in the transaction opened by runFile, e.g. a
        // failing third statement also loses the first two; the error text is read beforehand.
        db.rollback();
        throw BuildError(QStringLiteral("%1, statement %2 (%3): %4")
                             .arg(path)
                             .arg(n + 1)
                             .arg(statements.at(n).section(QLatin1Char('\n'), 0, 0), error));
    }
}
