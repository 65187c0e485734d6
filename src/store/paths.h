#pragma once

#include <QString>

// Where the program's files live: everything beside the executable.
class Paths
{
public:
    // The executable's folder, ending in '/'. Tests point the program elsewhere with setBaseDir().
    static QString exeDir();
    static void setBaseDir(const QString &dir);
    static void resetBaseDir();

    static QString accountsDatabase();  // DATA/myDB.mdb
    static QString catalogueDatabase(); // DATA/BankSQL.MDB
    static QString configDir();         // Config/
    static QString settingsFile();      // velmora.ini
    // Per-bank files. Throw AppError for a code that would change what the path means.
    static QString cellFile(const QString &bankCode);
    static QString layoutFile(const QString &bankCode);

    // Joins a relative name given with '\' or '/' to the executable's folder and matches every
    // part without regard to letter case, as the files' home platform does. A part that does not
    // exist keeps the spelling given.
    static QString resolve(const QString &relativeName);
    static QString resolveIn(const QString &dir, const QString &relativeName);
};
