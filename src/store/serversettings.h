#pragma once

#include <QString>
#include <QStringList>

// Where the shared server is and how to reach it. The password is not part of it: it comes from
// the PostgreSQL client's own password file or from ServerPassword.
struct ServerSettings
{
    static constexpr int DefaultPort = 5432;

    QString host;
    int port = DefaultPort;
    QString name; // the database
    QString user;
    QString sslMode = QStringLiteral("prefer");

    // libpq's sslmode values.
    static const QStringList &sslModes();
    // "host:port/name" for messages.
    QString where() const;
    // The driver's connect options: encryption, a bounded wait, the client encoding.
    QString connectOptions() const;

    bool operator==(const ServerSettings &) const = default;
};
