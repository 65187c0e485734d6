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

    // Empty when the file looks like a SQLite database, else what it is instead.
    static QString formatProblem(const QString &path);
};
