#pragma once

#include "store/apperror.h"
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

// All of the work or none of it: any failure, the commit's included, rolls back and goes on.
// The write lock is taken at the start: a transaction that reads first and then asks for it
// while another program writes is refused at once instead of waiting its turn.
template <typename Work> auto inTransaction(QSqlDatabase &db, Work work)
{
    TransactionStep::run(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        auto result = work();
        TransactionStep::run(db, QStringLiteral("COMMIT"));
        return result;
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}
