#pragma once

// The PostgreSQL server a benchmark runs on beside SQLite, in the same run. scripts/bench starts
// a throw-away cluster and names its env file in VELMORA_BENCH_PG_ENV (the password is in the
// file PGPASSFILE names); without it the benchmarks give SQLite's figures only.
#include "store/apperror.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/databasesettings.h"
#include "store/paths.h"
#include "store/serverconnection.h"
#include "store/servercopy.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cstdio>

class BenchServer
{
public:
    static bool requested() { return !qEnvironmentVariableIsEmpty("VELMORA_BENCH_PG_ENV"); }

    // A new database holding a copy of the data folder's files, made as the program's own copy
    // makes it; velmora.ini names it and the accounts connection opens on it from now on.
    BenchServer()
    {
        m_server = clusterSettings();
        m_server.name =
            QStringLiteral("velmora_bench_") + QUuid::createUuid().toString(QUuid::Id128);
        maintenance(QStringLiteral("CREATE DATABASE ") + m_server.name);
        QElapsedTimer clock;
        clock.start();
        try {
            ServerCopy(Paths::accountsDatabase(), {}).run(m_server, {});
            m_loadSeconds = clock.elapsed() / 1000.0;
            // Statistics, as the server's autovacuum would gather them soon after.
            ServerConnection connection(m_server, {});
            QSqlQuery(connection.database()).exec(QStringLiteral("ANALYZE"));
        } catch (const AppError &error) {
            qFatal("copy to the server: %s (%s)", qPrintable(error.text()),
                   qPrintable(error.detail()));
        }
        DatabaseSettings settings;
        settings.engine = DatabaseSettings::Engine::PostgreSQL;
        settings.server = m_server;
        settings.write(Paths::settingsFile());
        reconfigure();
    }

    ~BenchServer()
    {
        QFile::remove(Paths::settingsFile());
        reconfigure();
        maintenance(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_server.name));
    }

    BenchServer(const BenchServer &) = delete;
    BenchServer &operator=(const BenchServer &) = delete;

    double loadSeconds() const { return m_loadSeconds; } // the program's copy, nothing after it
    const ServerSettings &settings() const { return m_server; }
    QString where() const { return m_server.where(); }

private:
    static ServerSettings clusterSettings()
    {
        QHash<QString, QString> values;
        QFile file(qEnvironmentVariable("VELMORA_BENCH_PG_ENV"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                values.insert(QString::fromUtf8(line.left(equals)),
                              QString::fromUtf8(line.mid(equals + 1)).trimmed());
        }
        ServerSettings server;
        server.host = values.value(QStringLiteral("VELMORA_TEST_PG_HOST"));
        server.port = values.value(QStringLiteral("VELMORA_TEST_PG_PORT")).toInt();
        server.user = values.value(QStringLiteral("VELMORA_TEST_PG_USER"));
        server.sslMode = QStringLiteral("disable");
        return server;
    }

    void maintenance(const QString &sql) const
    {
        ServerSettings server = m_server;
        server.name = QStringLiteral("postgres");
        try {
            ServerConnection connection(server, {});
            QSqlQuery query(connection.database());
            if (!query.exec(sql))
                qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        } catch (const AppError &error) {
            qFatal("server: %s (%s)", qPrintable(error.text()), qPrintable(error.detail()));
        }
    }

    static void reconfigure()
    {
        Connection::release(Connection::accountsName());
        Connection::configure(
            Connection::accountsName(),
            ConnectionString::build(Paths::dataDir(), QStringLiteral("DATA\\mydb.MDB"), {}));
    }

    ServerSettings m_server;
    double m_loadSeconds = 0;
};
