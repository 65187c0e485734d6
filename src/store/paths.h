#pragma once

#include <QString>

// Where the program's files live. Portable: beside the executable whenever DATA is there (how the
// build folder runs). Installed: in the user's data folder, when the executable runs from a prefix
// that holds the templates and has no DATA beside it.
class Paths
{
public:
    enum class Mode
    {
        Portable,
        Installed
    };

    // Names the user's data and settings folders.
    static const QString AppId;

    // The executable's folder, ending in '/'. Tests stand in another folder with setBaseDir().
    static QString exeDir();
    static void setBaseDir(const QString &dir);
    static void resetBaseDir();

    static Mode mode();
    // The folder holding DATA, Config and velmora.ini, ending in '/'.
    static QString dataDir();
    static QString userDataDir();     // the user's data folder, ending in '/'
    static QString templatesDir();    // <prefix>/share/velmora/templates/ beside the executable
    static QString userSettingsDir(); // the user's settings folder, ending in '/'

    static QString accountsDatabase();  // DATA/myDB.mdb
    static QString catalogueDatabase(); // DATA/BankSQL.MDB
    static QString configDir();         // Config/
    static QString settingsFile();      // velmora.ini
    // Per-bank files. Throw AppError for a code that would change what the path means.
    static QString cellFile(const QString &bankCode);
    static QString layoutFile(const QString &bankCode);

    // Joins a relative name given with '\' or '/' to the data folder and matches every
    // part without regard to letter case, as the files' home platform does. A part that does not
    // exist keeps the spelling given.
    static QString resolve(const QString &relativeName);
    static QString resolveIn(const QString &dir, const QString &relativeName);
};
