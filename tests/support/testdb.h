#pragma once

#include "store/connection.h"

#include <QStringList>
#include <QVariant>

// What a test reads from and writes to its fixture databases, past the code under test: on
// the program's own connections (the accounts database unless told otherwise) or, read-only,
// on a database file. Statements are written for SQLite; on a server connection the names of
// tables and columns in them are quoted first (see quoted()).
class TestDb
{
public:
    // The first value of the first row; "<no row>" when there is none or the statement fails.
    static QVariant stored(const QString &sql,
                           const QString &connection = Connection::accountsName());
    // Runs a statement; the test fails when it does.
    static void exec(const QString &sql, const QString &connection = Connection::accountsName());
    // Each row as its values joined by '|', NULL spelled out; "<failed> sql" when it fails.
    // Money in SQLite's way of writing numbers on both engines (4.5, not 4.5000).
    static QStringList rows(const QString &sql,
                            const QString &connection = Connection::accountsName());
    // The statement as stored(), exec() and rows() run it on that connection.
    static QString quoted(const QString &sql,
                          const QString &connection = Connection::accountsName());
    // The same, on a read-only connection of its own to the database file.
    static QStringList dump(const QString &databasePath, const QString &sql);
};
