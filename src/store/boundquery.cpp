/*
 * Prepares a statement forward-only, binds its values in order by position, and runs it. A failed
 * prepare or exec throws the error that StoreFault builds from the driver's error and the database
 * name.
 */
#include "store/boundquery.h"

#include "store/apperror.h"
#include "store/connection.h"
#include "store/querycall.h"
#include "store/storefault.h"

#include <QSqlError>

QSqlQuery BoundQuery::run(const QSqlDatabase &db, const SqlStatement &statement)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!QueryCall::prepare(query, db, statement.text))
        throw StoreFault::fromSql(query.lastError(), db.databaseName());
    for (const QVariant &value : statement.values)
        query.addBindValue(value);
    if (!QueryCall::exec(query, db))
        throw StoreFault::fromSql(query.lastError(), db.databaseName());
    return query;
}

QSqlQuery BoundQuery::run(const QString &connectionName, const SqlStatement &statement)
{
    return run(Connection::open(connectionName), statement);
}
