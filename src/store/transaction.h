#pragma once

#include "store/apperror.h"
#include "store/sqldialect.h"
#include "store/storefault.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace TransactionStep {
inline void run(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        throw StoreFault::fromSql(query.lastError(), db.databaseName());
}
} // namespace TransactionStep

// All of the work or none of it: any failure, the commit's included, rolls back before anything
// else runs on the connection (a server refuses every statement of a failed transaction until
// then) and goes on.
template <typename Work> auto inTransaction(QSqlDatabase &db, Work work)
{
    TransactionStep::run(db, SqlDialect::of(db).beginTransaction());
    try {
        auto result = work();
        TransactionStep::run(db, QStringLiteral("COMMIT"));
        return result;
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// How often inRetriedTransaction() runs its work before it gives up.
inline constexpr int TransactionAttempts = 5;

// inTransaction() run again when the engine gave it up for another clerk's work it got in the
// way of (a deadlock, a serialization failure), after a short wait, longer each time, that keeps
// the two from meeting again. The work must start from what the database holds each time.
template <typename Work> auto inRetriedTransaction(QSqlDatabase &db, Work work)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return inTransaction(db, work);
        } catch (const AppError &error) {
            if (error.kind() != AppError::Kind::Conflict || attempt == TransactionAttempts)
                throw;
        }
        QThread::msleep(10 * attempt + QRandomGenerator::global()->bounded(20 * attempt));
    }
}
