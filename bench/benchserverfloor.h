#pragma once

// What the server's figures are set beside when there is no SQLite figure to compare with: every
// row of a table read with the bare libpq library, and the same rows loaded by psql's \copy from
// a CSV file made beforehand.
#include "benchtiming.h"
#include "store/serversettings.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <libpq-fe.h>

class BenchServerFloor
{
public:
    explicit BenchServerFloor(ServerSettings server) : m_server(std::move(server)) {}

    // Every value of every row, streamed row by row as the program's driver reads them, on a
    // connection made beforehand, as the program's is.
    Span read(const QString &qualifiedTable, qint64 rows) const
    {
        PGconn *connection = PQconnectdb(connectInfo().constData());
        if (PQstatus(connection) != CONNECTION_OK)
            qFatal("libpq: %s", PQerrorMessage(connection));
        const Span span = timed([&] {
            const QByteArray sql = (QStringLiteral("SELECT * FROM ") + qualifiedTable).toUtf8();
            if (!PQsendQuery(connection, sql.constData()) || !PQsetSingleRowMode(connection))
                qFatal("libpq: %s", PQerrorMessage(connection));
            qint64 seen = 0;
            qint64 bytes = 0;
            while (PGresult *result = PQgetResult(connection)) {
                const ExecStatusType status = PQresultStatus(result);
                if (status == PGRES_SINGLE_TUPLE) {
                    ++seen;
                    for (int i = 0, n = PQnfields(result); i < n; ++i)
                        bytes += PQgetisnull(result, 0, i) ? 0 : PQgetlength(result, 0, i);
                } else if (status != PGRES_TUPLES_OK) {
                    qFatal("libpq: %s", PQresultErrorMessage(result));
                }
                PQclear(result);
            }
            if (seen != rows || bytes == 0)
                qFatal("the bare read saw %lld rows", seen);
        });
        PQfinish(connection);
        return span;
    }

    // Seconds psql takes to \copy the CSV file into a new table made as `createSql` says.
    double psqlCopy(const QString &createSql, const QString &table, const QString &csv) const
    {
        psql(createSql);
        QElapsedTimer clock;
        clock.start();
        psql(QStringLiteral("\\copy %1 FROM '%2' WITH (FORMAT csv)").arg(table, csv));
        return clock.elapsed() / 1000.0;
    }

private:
    QByteArray connectInfo() const
    {
        // The password comes from PGPASSFILE.
        return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 sslmode=disable")
            .arg(m_server.host)
            .arg(m_server.port)
            .arg(m_server.user, m_server.name)
            .toUtf8();
    }

    void psql(const QString &command) const
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral("psql"),
                      {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                       QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"),
                       QString::fromUtf8(connectInfo()), QStringLiteral("-c"), command});
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            qFatal("psql failed: %s", qPrintable(command.left(80)));
    }

    ServerSettings m_server;
};
