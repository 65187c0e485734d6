/*
 * Chooses the dialect for a connection from its driver name. There is one static instance for
 * SQLite and one for PostgreSQL, returned by reference, so all callers share them. prepare lets
 * the chosen dialect set up a connection.
 */
#include "store/sqldialect.h"

#include "store/apperror.h"
#include "store/connection.h"
#include "store/postgresdialect.h"
#include "store/sqlitedialect.h"

#include <QSqlDatabase>

const SqlDialect &SqlDialect::of(const QSqlDatabase &db)
{
    return forDriver(db.driverName());
}

const SqlDialect &SqlDialect::of(const QString &connectionName)
{
    return of(Connection::open(connectionName));
}

const SqlDialect &SqlDialect::forDriver(const QString &driverName)
{
    // Built once on first call; the returned references stay valid for the program's life.
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    if (driverName == QLatin1String("QSQLITE"))
        return sqlite;
    if (driverName == QLatin1String("QPSQL"))
        return postgres;
    // Any driver name other than the two above throws.
    throw AppError(QStringLiteral("不支持数据库驱动 %1。").arg(driverName));
}

void SqlDialect::prepare(QSqlDatabase &db)
{
    of(db).setUp(db);
}

QString SqlDialect::limit(int count) const
{
    return QStringLiteral(" LIMIT ") + QString::number(count);
}
