#include "testdb.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

namespace {
QStringList rowsOf(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql))
        return {QStringLiteral("<failed> ") + sql};
    QStringList result;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
        result << values.join(QLatin1Char('|'));
    }
    return result;
}
} // namespace

QVariant TestDb::stored(const QString &sql, const QString &connection)
{
    QSqlQuery query(Connection::open(connection));
    if (!query.exec(sql) || !query.next())
        return QStringLiteral("<no row>");
    return query.value(0);
}

void TestDb::exec(const QString &sql, const QString &connection)
{
    QSqlQuery query(Connection::open(connection));
    QVERIFY2(query.exec(sql), qPrintable(sql));
}

QStringList TestDb::rows(const QString &sql, const QString &connection)
{
    QSqlQuery query(Connection::open(connection));
    return rowsOf(query, sql);
}

QStringList TestDb::dump(const QString &databasePath, const QString &sql)
{
    const QString name = QUuid::createUuid().toString();
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        rows = db.open() ? rowsOf(query, sql) : QStringList{QStringLiteral("<failed> ") + sql};
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}
