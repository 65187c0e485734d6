#pragma once

#include "store/apperror.h"
#include "store/sqldialect.h"
#include "store/storefault.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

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
