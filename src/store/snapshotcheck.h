#pragma once

#include <QString>
#include <QStringList>

// Checks the database files of a snapshot folder on connections of its own (PRAGMA
// quick_check) and counts what they hold. Uses nothing of the program's connections, so it may
// run on a worker thread.
class SnapshotCheck
{
public:
    struct Result
    {
        QString problem; // empty when every file passed
        qint64 banks = -1;
        qint64 accounts = -1;
    };

    static QStringList databaseFileNames(); // myDB.mdb, BankSQL.MDB
    // The database files the folder holds, by their names there (letter case as found).
    static QStringList databaseFiles(const QString &folder);
    static Result check(const QString &folder);
    // The counts without the check: for a copy the program did not make itself.
    static Result count(const QString &folder);
};
