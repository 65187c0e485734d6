#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Where the change history lives, set up on each connection as it opens: on the files, a
// database of its own in the data folder (history.db), attached to the accounts and catalogue
// connections so that a change and its history commit together; on a server, a table in a
// schema of its own in the same database. Restores and imports swap the record files only, so
// the history outlives them.
class HistoryStore
{
public:
    // Attaches (and on first use creates) the data folder's history database. A connection
    // opened for reading only, or in a folder that cannot be written, attaches it only when it
    // already exists. Throws AppError.
    static void attachToFile(QSqlDatabase &db, const QString &dataFolder, bool readOnly);
    // Creates the history's schema and table on a server where they are missing and the login
    // may; a login that may not is left to the administrator's set-up.
    static void prepareOnServer(QSqlDatabase &db);
    // The history's statements, run inside the copy to a server.
    static void createOnServer(QSqlDatabase &db);
    // A row of its own in the data folder's history for what replaced the files while no
    // connection was open (`import`, `restore`). A history that cannot be written is passed
    // over: the files are replaced by then, and saying so would tell of a failure that is none.
    static void appendToFile(const QString &dataFolder, const QString &action, const QString &note);
    // How many changes the data folder's history holds from that moment on; nothing when it
    // cannot be read.
    static std::optional<qint64> countInFile(const QString &dataFolder, const QDateTime &since);
    // Whether the connection has a history to read.
    static bool isAvailable(const QSqlDatabase &db);
};
