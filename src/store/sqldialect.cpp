#include "store/sqldialect.h"

#include "store/apperror.h"
#include "store/textsearchfunction.h"

#include <QSqlDatabase>
#include <QSqlDriver>

void SqlDialect::prepare(QSqlDatabase &db)
{
    if (!TextSearchFunction::install(db.driver()->handle()))
        throw AppError(QStringLiteral("无法为数据库 %1 注册查找函数。").arg(db.databaseName()));
}

QString SqlDialect::rowKey()
{
    return QStringLiteral("rowid");
}

QString SqlDialect::limit(int count)
{
    return QStringLiteral(" LIMIT ") + QString::number(count);
}

SqlDialect::Condition SqlDialect::anyContains(const QStringList &quotedFields, const QString &text)
{
    if (quotedFields.isEmpty())
        return {QStringLiteral("0"), {}};
    // One call a row instead of one LIKE a column: the calls, not the comparing, were the
    // dearest part of a search.
    return {TextSearchFunction::name() + QStringLiteral("(?,") +
                quotedFields.join(QLatin1Char(',')) + QLatin1Char(')'),
            {text}};
}
