/*
 * Sets up and reaches the history table. On files, history.db is attached to a SQLite connection;
 * on a server, the schema is created when it is missing. appendToFile and countInFile work without
 * an open connection: each adds a temporary in-memory SQLite connection under a fixed name,
 * attaches the history file, and removes the connection afterwards. Both swallow AppError, so a
 * history that cannot be written or read is skipped rather than reported; countInFile then returns
 * no value.
 */
#include "store/historystore.h"

#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/changehistory.h"
#include "store/historystatements.h"
#include "store/storefault.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Definitions, which a server does not prepare: run as they stand.
void runAll(QSqlDatabase &db, const QStringList &statements)
{
    // Each statement runs unprepared through exec. The first failure throws, and the statements
    // after it are not run.
    for (const QString &text : statements) {
        QSqlQuery query(db);
        if (!query.exec(text))
            throw StoreFault::fromSql(query.lastError(), db.databaseName());
    }
}

bool hasRow(const QSqlDatabase &db, const SqlStatement &statement)
{
    QSqlQuery query = BoundQuery::run(db, statement);
    return query.next();
}
} // namespace

void HistoryStore::attachToFile(QSqlDatabase &db, const QString &dataFolder, bool readOnly)
{
    const QString path = QDir(dataFolder).absoluteFilePath(HistoryStatements::fileName());
    // A connection that already has the history attached is left as it is, so a second call does
    // not attach it again.
    if (hasRow(db, HistoryStatements::isAttached()))
        return;
    // Where nothing can be written the records can still be read; a change there fails on its
    // history row, so none is ever made without one.
    if ((readOnly || !QFileInfo(dataFolder).isWritable()) && !QFileInfo::exists(path))
        return;
    try {
        BoundQuery::run(db, HistoryStatements::attach(path));
        // A read-only connection only attaches the file and never creates the tables.
        if (!readOnly)
            runAll(db, HistoryStatements::createOnFile());
    } catch (const AppError &error) {
        // A full disk or a file another program holds says so as it is.
        if (error.isMachineFault())
            throw;
        throw AppError(QStringLiteral("无法打开修改历史文件 %1，没有打开数据库。")
                           .arg(QDir::toNativeSeparators(path)),
                       error.detail(), error.kind());
    }
}

void HistoryStore::prepareOnServer(QSqlDatabase &db)
{
    if (hasRow(db, HistoryStatements::existsOnServer()))
        return;
    // A clerk's login may not create schemas: the first write then says the history is missing.
    try {
        runAll(db, HistoryStatements::createOnServer());
    } catch (const AppError &) {
    }
}

void HistoryStore::createOnServer(QSqlDatabase &db)
{
    runAll(db, HistoryStatements::createOnServer());
}

bool HistoryStore::isAvailable(const QSqlDatabase &db)
{
    // A SQLite connection asks whether the attachment exists; any other asks the server catalogue
    // for the table.
    return hasRow(db, db.driverName() == QLatin1String("QSQLITE")
                          ? HistoryStatements::isAttached()
                          : HistoryStatements::existsOnServer());
}

void HistoryStore::appendToFile(const QString &dataFolder, const QString &action,
                                const QString &note)
{
    // The inner block destroys the QSqlDatabase handle before removeDatabase(name). Qt needs this
    // so that the connection is no longer in use when it is removed.
    const QString name = QStringLiteral("velmora-history-append");
    {
        // The statements name history.changes: the file is attached as it is everywhere.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            try {
                BoundQuery::run(
                    db, HistoryStatements::attach(
                            QDir(dataFolder).absoluteFilePath(HistoryStatements::fileName())));
                // SQLite creates a missing file on ATTACH, and creating the table here lets the
                // first append work in a folder that had no history.db yet.
                runAll(db, HistoryStatements::createOnFile());
                HistoryStatements::Row row;
                row.action = action;
                row.newValue = note;
                BoundQuery::run(
                    db, HistoryStatements::insert(false, ChangeHistory::author(false), row));
            } catch (const AppError &) {
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

std::optional<qint64> HistoryStore::countInFile(const QString &dataFolder, const QDateTime &since)
{
    const QString path = QDir(dataFolder).absoluteFilePath(HistoryStatements::fileName());
    // A missing file counts as zero changes, not as unreadable.
    if (!QFileInfo::exists(path))
        return 0;
    // count stays empty when opening, attaching or querying fails, which keeps unreadable apart
    // from zero.
    std::optional<qint64> count;
    const QString name = QStringLiteral("velmora-history-count");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            try {
                BoundQuery::run(db, HistoryStatements::attach(path));
                QSqlQuery query = BoundQuery::run(
                    db, HistoryStatements::countSince(HistoryStatements::timeText(since)));
                if (query.next())
                    count = query.value(0).toLongLong();
            } catch (const AppError &) {
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}
