#pragma once

#include "store/serversettings.h"

#include <QSqlDatabase>
#include <QString>

// The two named database connections. Each opens on first use and stays open until released:
// on the file that its connection string names, or, when velmora.ini's [Database] chooses
// PostgreSQL, on the server database, in the schema of its own (accounts or catalogue).
class Connection
{
public:
    static QString accountsName();  // "AccountsConnection"
    static QString catalogueName(); // "CatalogueConnection"
    // The server schema holding the tables of the named connection's file.
    static QString schemaFor(const QString &name); // "accounts" or "catalogue"

    static void create(const QString &name);
    // Reads the engine from velmora.ini at this moment; a setting it cannot read is reported by
    // open(). On a server the connection string's file plays no part.
    static void configure(const QString &name, const QString &connectionString);
    // What configure() was last given for the name; empty before.
    static QString connectionString(const QString &name);
    // Opens the connection when needed. Throws AppError when the file is missing, is not a
    // database this program can read, or cannot be opened; or when the server cannot be reached
    // or holds no tables for this connection.
    static QSqlDatabase open(const QString &name);

    // Whether the server can be reached with these settings, for the settings dialog.
    struct TestAnswer
    {
        bool ok = false;
        QString text;    // a sentence for the user, in Chinese
        QString detail;  // what the driver said, without the password
        int tables = -1; // tables in the accounts and catalogue schemas; 0: ready for a copy
    };
    static TestAnswer test(const ServerSettings &server, const QString &password);
    static void release(const QString &name);
    // Whether the connection's file may not be written (opened for reading only), or the server's
    // role may write none of its tables. Opens it.
    static bool isReadOnly(const QString &name);

    // How long a statement waits for another program's lock before it fails as busy. Applies
    // to connections opened afterwards.
    static constexpr int DefaultBusyTimeoutMs = 5000;
    static void setBusyTimeout(int milliseconds);
    static int busyTimeout();

    // Empty when the file looks like a SQLite database, else what it is instead.
    static QString formatProblem(const QString &path);

private:
    // Opens db; a cancel while it waits leaves db in another's hands and gives the name a new one.
    static bool openThroughDispatcher(QSqlDatabase &db, const QString &name);
    static QSqlDatabase openOnServer(QSqlDatabase &db, const ServerSettings &server,
                                     const QString &schema);
};
