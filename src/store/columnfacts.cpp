#include "store/columnfacts.h"

#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/connection.h"
#include "store/statements.h"
#include "store/storefault.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {
// The "hidden" column of table_xinfo: 0 plain, 1 hidden, 2 and 3 generated (virtual, stored).
enum Hidden
{
    Plain = 0,
    HiddenColumn = 1
};
} // namespace

QList<ColumnFact> ColumnFacts::read(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery query = BoundQuery::run(db, Statements::accountColumns(table));
    const QSqlRecord record = query.record();
    const int name = record.indexOf(QStringLiteral("name"));
    const int type = record.indexOf(QStringLiteral("type"));
    const int hidden = record.indexOf(QStringLiteral("hidden"));
    QList<ColumnFact> facts;
    while (query.next()) {
        const int kind = query.value(hidden).toInt();
        facts.append({query.value(name).toString(), query.value(type).toString(),
                      kind == HiddenColumn, kind != Plain && kind != HiddenColumn});
    }
    if (query.lastError().isValid())
        throw StoreFault::fromSql(query.lastError(), db.databaseName());
    return facts;
}

QList<ColumnFact> ColumnFacts::read(const QString &connectionName, const QString &table)
{
    return read(Connection::open(connectionName), table);
}

bool ColumnFacts::isKeyColumn(const QString &field)
{
    // Only a to z: "ıd" upper-cases to "ID" in Unicode, but is not the key column.
    QString upper = field;
    for (QChar &c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper == QLatin1String("INDEXID") || upper == QLatin1String("ORDERID") ||
           upper == QLatin1String("ID");
}
