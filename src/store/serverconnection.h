#pragma once

#include "store/apperror.h"
#include "store/serversettings.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

class QSqlError;

// Reaching the PostgreSQL server: the driver's settings for a connection, the user's message when
// it cannot be opened, and a connection of its own for a check or a copy, gone with the object.
class ServerConnection
{
public:
    static QString driverName(); // "QPSQL"
    static bool driverAvailable();

    // Host, port, database, user, options; the password only when one is given (else the client
    // reads its password file).
    static void apply(QSqlDatabase &db, const ServerSettings &server, const QString &password);
    // Opens db as applied; throws AppError saying what could not be reached, without the password.
    static void open(QSqlDatabase &db, const ServerSettings &server, const QString &password);
    // The same, the connection opened by the given step (through the dispatcher, say).
    static void open(QSqlDatabase &db, const ServerSettings &server, const QString &password,
                     const std::function<bool(QSqlDatabase &)> &openStep);
    static AppError openError(const QSqlError &error, const ServerSettings &server,
                              const QString &password);
    // The text with every occurrence of the password blotted out.
    static QString scrub(QString text, const QString &password);

    // Opens a connection of its own. Throws AppError.
    ServerConnection(const ServerSettings &server, const QString &password);
    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    QSqlDatabase database() const;

private:
    QString m_name;
};
