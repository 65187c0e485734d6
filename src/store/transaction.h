#pragma once

#include "store/apperror.h"
#include "store/querycall.h"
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
    if (!QueryCall::exec(query, db, statement))
        throw StoreFault::fromSql(query.lastError(), db.databaseName());
}

inline void commit(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!QueryCall::commit(query, db, QStringLiteral("COMMIT")))
        throw StoreFault::fromSql(query.lastError(), db.databaseName());
}

// Nothing to say when it fails: a connection lost took the transaction with it.
inline void rollback(QSqlDatabase &db)
{
    try {
        QSqlQuery query(db);
        QueryCall::exec(query, db, QStringLiteral("ROLLBACK"));
    } catch (const AppError &) {
    }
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
        TransactionStep::commit(db);
        return result;
    } catch (...) {
        TransactionStep::rollback(db);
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
