#include "store/columnfacts.h"

#include "store/connection.h"
#include "store/sqldialect.h"

QList<ColumnFact> ColumnFacts::read(const QSqlDatabase &db, const QString &table)
{
    return SqlDialect::of(db).columns(db, table);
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
           upper == QLatin1String("ID") || upper == QLatin1String("VELMORA_KEY");
}
