/*
 * Finds the test run's PostgreSQL cluster and creates and drops throwaway databases on it.
 * clusterValues() merges the key=value file named by VELMORA_TEST_PG_ENV with the host, port and
 * user environment variables, which take precedence. settings() and unavailableReason() both read
 * these afresh on each call. Creating and dropping a database both go through a connection to the
 * postgres maintenance database, and any failure there ends the test program. A constructor
 * function checks, before main() runs, that a requested server can be found.
 */
#include "testserver.h"

#include "store/apperror.h"
#include "store/serverconnection.h"

#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cstdio>
#include <cstdlib>

namespace {
QHash<QString, QString> clusterValues()
{
    QHash<QString, QString> values;
    QFile file(qEnvironmentVariable("VELMORA_TEST_PG_ENV"));
    // An unset variable gives an empty file name, so the file is skipped and only the environment
    // counts.
    if (!file.fileName().isEmpty() && file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            // equals > 0 skips lines without '=' and lines that start with it. PORT=5433 stores
            // key PORT with value 5433; only the value is trimmed.
            if (equals > 0)
                values.insert(QString::fromUtf8(line.left(equals)),
                              QString::fromUtf8(line.mid(equals + 1)).trimmed());
        }
    }
    for (const char *name :
         {"VELMORA_TEST_PG_HOST", "VELMORA_TEST_PG_PORT", "VELMORA_TEST_PG_USER"}) {
        // These are inserted after the file's values, so a set variable replaces the file's value
        // under the same key.
        if (qEnvironmentVariableIsSet(name))
            values.insert(QLatin1String(name), qEnvironmentVariable(name));
    }
    return values;
}

void runOnMaintenanceDatabase(const QString &sql)
{
    try {
        ServerConnection connection(TestServer::settings(QStringLiteral("postgres")), {});
        QSqlQuery query(connection.database());
        // Any failure, whether of connecting or of the statement, ends the whole program through
        // qFatal.
        if (!query.exec(sql))
            qFatal("test server: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    } catch (const AppError &error) {
        qFatal("test server: %s (%s)", qPrintable(error.text()), qPrintable(error.detail()));
    }
}

// Before any test runs: a program asked to use a server that is not there does not start.
void checkServerBeforeTests()
{
    if (!TestServer::requested())
        return;
    const QString reason = TestServer::unavailableReason();
    if (reason.isEmpty())
        return;
    // Exit code 77 marks the test as skipped. Under CI=true the run fails instead, so an absent
    // cluster cannot pass unnoticed there.
    const bool ci = qEnvironmentVariable("CI") == QLatin1String("true");
    std::fprintf(stderr, "%s: %s\n", ci ? "FAIL" : "SKIP", qPrintable(reason));
    std::exit(ci ? EXIT_FAILURE : 77);
}
} // namespace

// Runs checkServerBeforeTests when the program loads, before main() and so before any test.
Q_CONSTRUCTOR_FUNCTION(checkServerBeforeTests)

bool TestServer::requested()
{
    return qEnvironmentVariable("VELMORA_TEST_ENGINE") == QLatin1String("PostgreSQL");
}

QString TestServer::unavailableReason()
{
    const QHash<QString, QString> values = clusterValues();
    if (values.value(QStringLiteral("VELMORA_TEST_PG_PORT")).isEmpty())
        return QStringLiteral("no PostgreSQL test cluster: neither VELMORA_TEST_PG_PORT nor the "
                              "file VELMORA_TEST_PG_ENV (%1) says where it runs; ctest's "
                              "pg_cluster_start starts one when a server is installed "
                              "(scripts/install-deps)")
            .arg(qEnvironmentVariable("VELMORA_TEST_PG_ENV"));
    return {};
}

ServerSettings TestServer::settings(const QString &database)
{
    const QHash<QString, QString> values = clusterValues();
    ServerSettings server;
    server.host = values.value(QStringLiteral("VELMORA_TEST_PG_HOST"), QStringLiteral("127.0.0.1"));
    server.port = values.value(QStringLiteral("VELMORA_TEST_PG_PORT")).toInt();
    server.user = values.value(QStringLiteral("VELMORA_TEST_PG_USER"));
    server.name = database;
    server.sslMode = QStringLiteral("disable");
    return server;
}

QString TestServer::createDatabase()
{
    // Id128 gives 32 hex digits without braces or dashes. The name therefore needs no quoting in
    // CREATE DATABASE and differs on each call.
    const QString name = QStringLiteral("velmora_t_") + QUuid::createUuid().toString(QUuid::Id128);
    runOnMaintenanceDatabase(QStringLiteral("CREATE DATABASE %1").arg(name));
    return name;
}

void TestServer::dropDatabase(const QString &database)
{
    // WITH (FORCE) ends sessions still connected to the database, which would otherwise block the
    // drop. IF EXISTS lets a repeated drop pass.
    runOnMaintenanceDatabase(
        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
}
