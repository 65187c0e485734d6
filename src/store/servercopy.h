#pragma once

#include "store/servercopysummary.h"
#include "store/serversettings.h"
#include "store/sqliteschema.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// Copies the two database files into an empty server database: the accounts file's tables into
// the schema accounts, the catalogue's into catalogue, with their rows, keys, indexes and
// numbering that goes on where the file left off; the catalogue's bank-list statements rewritten
// for the server. One transaction: all of it or nothing.
class ServerCopy
{
public:
    // After each table begins and every few thousand rows: rows copied of all rows.
    using Progress = std::function<void(const QString &table, qint64 done, qint64 total)>;

    // A file left empty is not copied (its schema stays empty).
    ServerCopy(const QString &accountsFile, const QString &catalogueFile);

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // Copies into the database of an open server connection. Throws AppError: Refused when the
    // database holds tables of either schema already; anything else after the rollback.
    ServerCopySummary run(QSqlDatabase &server);
    // The same on a connection of its own.
    ServerCopySummary run(const ServerSettings &server, const QString &password);

    static QString velmoraKey(); // the key column given to a table without one

private:
    struct Source
    {
        QString file;
        QString schema;
        QList<SqliteSchema::Table> tables;
    };

    void readSources();
    void refuseUnlessEmpty();
    void copySource(const Source &source);
    void createTable(const QString &schema, const SqliteSchema::Table &table);
    void copyRows(const Source &source, const SqliteSchema::Table &table);
    void createIndexes(const QString &schema, const SqliteSchema::Table &table);
    void continueNumbering(const QString &schema, const SqliteSchema::Table &table);
    void checkStatements();
    void exec(const QString &sql);
    QString indexName(const QString &schema, const QString &name);

    QString m_accountsFile;
    QString m_catalogueFile;
    Progress m_progress;
    QSqlDatabase m_server;
    QList<Source> m_sources;
    QHash<QString, QString> m_catalogueNames; // lower case to spelling, for the statements
    QSet<QString> m_indexNames;               // schema.name, lower case: taken already
    qint64 m_done = 0;
    qint64 m_total = 0;
    ServerCopySummary m_summary;
};
