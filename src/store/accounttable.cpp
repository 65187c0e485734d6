#include "store/accounttable.h"

#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/sqldialect.h"
#include "store/tablenames.h"

QString AccountTable::missingText(const QString &connectionName, const QString &bankCode)
{
    QString table;
    try {
        table = TableNames::accountTable(bankCode);
        if (BoundQuery::run(connectionName, SqlDialect::of(connectionName).tableExists(table))
                .next())
            return {};
    } catch (const AppError &) {
        // A database that cannot be read is the account list's to report, naming its file.
        return {};
    }
    return QStringLiteral("找不到表 %1。帐户列表没有打开，最近使用的银行未改动。").arg(table);
}
