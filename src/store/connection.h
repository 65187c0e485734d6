#pragma once

#include <QSqlDatabase>
#include <QString>

// The two named database connections. Each opens on first use, from the file that its
// connection string names, and stays open until released.
class Connection
{
public:
    static QString accountsName();  // "AccountsConnection"
    static QString catalogueName(); // "CatalogueConnection"

    static void create(const QString &name);
    static void configure(const QString &name, const QString &connectionString);
    // Opens the connection when needed. Throws AppError when the file is missing, is not a
    // database this program can read, or cannot be opened.
    static QSqlDatabase open(const QString &name);
    static void release(const QString &name);
    // Whether the connection's file may not be written (opened for reading only). Opens it.
    static bool isReadOnly(const QString &name);

    // How long a statement waits for another program's lock before it fails as busy. Applies
    // to connections opened afterwards.
    static constexpr int DefaultBusyTimeoutMs = 5000;
    static void setBusyTimeout(int milliseconds);
    static int busyTimeout();

    // Empty when the file looks like a SQLite database, else what it is instead.
    static QString formatProblem(const QString &path);
};
