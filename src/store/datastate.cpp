/*
 * Reports on the data the program has open: missingTables() checks each fixed table on its
 * connection, and summary() turns that into one status line, naming missing tables first and
 * otherwise the engine from the settings.
 */
#include "store/datastate.h"

#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/connection.h"
#include "store/databasesettings.h"
#include "store/sqldialect.h"

namespace {
bool hasTable(const QString &connectionName, const QString &table)
{
    // A table counts as present when the dialect's existence query for it yields at least one row.
    return BoundQuery::run(connectionName, SqlDialect::of(connectionName).tableExists(table))
        .next();
}

void addMissing(QStringList &missing, const QString &connectionName, const QStringList &tables)
{
    for (const QString &table : tables) {
        try {
            if (!hasTable(connectionName, table))
                missing << table;
        } catch (const AppError &) {
            missing << table;
        }
    }
}
} // namespace

QStringList DataState::missingTables()
{
    QStringList missing;
    addMissing(missing, Connection::catalogueName(),
               {QStringLiteral("T_Menu"), QStringLiteral("T_LastBank")});
    addMissing(missing, Connection::accountsName(), {QStringLiteral("T_MoneyConfig")});
    return missing;
}

QString DataState::summary()
{
    if (const QStringList missing = missingTables(); !missing.isEmpty())
        return QStringLiteral("数据不完整：缺少表 %1").arg(missing.join(QStringLiteral("、")));
    DatabaseSettings settings;
    try {
        settings = DatabaseSettings::read();
    } catch (const AppError &) {
        // Unreadable settings would have kept the tables from being found above.
    }
    if (settings.engine == DatabaseSettings::Engine::PostgreSQL)
        return QStringLiteral("已连接服务器 %1/%2").arg(settings.server.host, settings.server.name);
    return QStringLiteral("已打开本机数据");
}
