#include "testdb.h"

#include "store/jetsql.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

namespace {
// Tests write their statements as for SQLite, names unquoted. On the server, which folds
// unquoted names to lower case, every name of a table or column in the connection's schema is
// quoted as spelled there, as the copy does with the bank-list statements.
QString forEngine(const QSqlDatabase &db, const QString &sql)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return sql;
    QHash<QString, QString> names;
    QSqlQuery query(db);
    query.exec(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                              "WHERE table_schema = current_schema()"));
    while (query.next()) {
        for (int i = 0; i < 2; ++i)
            names.insert(query.value(i).toString().toLower(), query.value(i).toString());
    }
    return JetSql::forServer(sql, names);
}

// A server hands money over as exact numeric(19,4) text ("4.5000"): written as SQLite writes
// the number, one expected row fits both engines.
QString textOf(const QSqlQuery &query, int column)
{
    const QVariant value = query.value(column);
    QString text = value.toString();
    if (value.typeId() == QMetaType::QString &&
        query.record().field(column).metaType().id() == QMetaType::Double &&
        text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QStringList rowsOf(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql))
        return {QStringLiteral("<failed> ") + sql};
    QStringList result;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << (query.isNull(i) ? QStringLiteral("NULL") : textOf(query, i));
        result << values.join(QLatin1Char('|'));
    }
    return result;
}
} // namespace

QVariant TestDb::stored(const QString &sql, const QString &connection)
{
    const QSqlDatabase db = Connection::open(connection);
    QSqlQuery query(db);
    if (!query.exec(forEngine(db, sql)) || !query.next())
        return QStringLiteral("<no row>");
    return query.value(0);
}

void TestDb::exec(const QString &sql, const QString &connection)
{
    const QSqlDatabase db = Connection::open(connection);
    QSqlQuery query(db);
    const QString statement = forEngine(db, sql);
    QVERIFY2(query.exec(statement),
             qPrintable(statement + QLatin1Char('\n') + query.lastError().text()));
}

QStringList TestDb::rows(const QString &sql, const QString &connection)
{
    const QSqlDatabase db = Connection::open(connection);
    QSqlQuery query(db);
    return rowsOf(query, forEngine(db, sql));
}

QString TestDb::quoted(const QString &sql, const QString &connection)
{
    return forEngine(Connection::open(connection), sql);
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
