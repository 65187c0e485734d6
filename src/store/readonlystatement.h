#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// A catalogue entry's bank-list statement is the one text the program runs as it stands. It runs
// only when it is exactly one statement that reads, checked by the engine before any of it runs:
// on SQLite an authorizer that lets through reading and functions only, and the prepared
// statement's own read-only flag (VACUUM INTO never meets the authorizer, ATTACH counts as
// read-only); on a server the extended protocol, which takes one statement only, inside a
// read-only transaction that is rolled back afterwards.
class ReadOnlyStatement
{
public:
    static QString refusalText(); // the sentence the user reads

    struct Rows
    {
        QStringList fields;
        QList<QVariantList> rows;
    };
    // Runs the statement and reads every row. Throws AppError (Kind::Refused, refusalText(), the
    // engine's reason as detail) when it is not one statement that only reads, before anything
    // ran; the store's error when it fails.
    static Rows read(const QSqlDatabase &db, const QString &statement);

    // The SQLite check on a bare connection. Returns the prepared first statement (the caller
    // finalizes it) when the text is that one statement and it only reads; else nullptr and the
    // reason in *refusal (not one reading statement) or *error (the engine refused the text).
    // *length is the part of the text that statement covers.
    static sqlite3_stmt *prepareOnSqlite(sqlite3 *db, const QString &statement, QString *refusal,
                                         QString *error, qsizetype *length = nullptr);

private:
    static Rows readOnSqlite(const QSqlDatabase &db, const QString &statement);
    static Rows readOnServer(const QSqlDatabase &db, const QString &statement);
};
