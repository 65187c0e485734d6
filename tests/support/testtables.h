#pragma once

#include "store/connection.h"

#include <QMap>
#include <QString>
#include <QStringList>

// What tests arrange in and read from their fixture tables where the engines differ: row keys,
// numbering counters, a table that refuses a change. One test body then runs on SQLite and on a
// server alike. Table names as spelled in the schema, unquoted.
class TestTables
{
public:
    // The key of a row, quoted for a statement: rowid, or the table's primary key on a server.
    static QString rowKey(const QString &table,
                          const QString &connection = Connection::accountsName());
    // Every row of every table, in key order. SQLite's counters (sqlite_sequence) are in it; a
    // server's sequences are not, as they move on outside transactions by design.
    static QMap<QString, QStringList>
    snapshot(const QString &connection = Connection::accountsName());
    // Makes every INSERT, UPDATE or DELETE (the event) on the table fail with the message.
    static void failOn(const QString &event, const QString &table,
                       const QString &message = QStringLiteral("boom"),
                       const QString &connection = Connection::accountsName());
    // Sets the table's own numbering (its AUTOINCREMENT or identity column) so that the next
    // row gets number + 1.
    static void setLastNumber(const QString &table, qint64 number,
                              const QString &connection = Connection::accountsName());
};
