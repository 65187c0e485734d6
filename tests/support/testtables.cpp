/*
 * Gives tests one way to read and arrange fixture tables on both SQLite and a PostgreSQL server,
 * choosing per connection by its driver name. On SQLite it issues plain statements through TestDb.
 * On the server it queries the system catalogues through serverValue(), which runs its statement
 * unquoted and, when values are given, prepared. snapshot() relies on rowKey() to order every
 * table. failOn() installs one trigger per event and table, and setLastNumber() moves the table's
 * own counter.
 */
#include "testtables.h"

#include "store/tablenames.h"
#include "testdb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {
bool onServer(const QSqlDatabase &db)
{
    // QPSQL is Qt's PostgreSQL driver; every other driver takes the SQLite path.
    return db.driverName() == QLatin1String("QPSQL");
}

// The first value of the first row, empty when there is none. Run as written: the statements
// here quote their names already, and a function body is no place for TestDb's quoting.
QString serverValue(const QString &connection, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(Connection::open(connection));
    bool ok = false;
    // failOn() passes no values, so its CREATE statements take this branch.
    if (values.isEmpty()) {
        ok = query.exec(sql); // the server prepares no DDL
    } else {
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        ok = query.exec();
    }
    if (!ok) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        // An empty string marks failure; callers test for it with isEmpty().
        return {};
    }
    // A statement that succeeds without returning a row gives "<done>". A CREATE therefore still
    // reads as success to failOn().
    return query.next() ? query.value(0).toString() : QStringLiteral("<done>");
}

QString quotedLiteral(QString text)
{
    // Doubles each single quote inside, so it's becomes 'it''s'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}
} // namespace

QString TestTables::rowKey(const QString &table, const QString &connection)
{
    // SQLite tables are ordered by their implicit rowid.
    if (!onServer(Connection::open(connection)))
        return QStringLiteral("rowid");
    // Joins the primary-key index to its columns. quote_ident keeps the name exactly as spelled,
    // so capitals or non-ASCII names are not folded to lowercase. Only the first column returned
    // is used.
    const QString column = serverValue(
        connection,
        QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = "
                       "i.indrelid AND a.attnum = ANY(i.indkey) WHERE i.indisprimary AND "
                       "i.indrelid = to_regclass(quote_ident(?))"),
        {table});
    // Without a key there is no stable row order to compare, so the program stops.
    if (column.isEmpty())
        qFatal("table %s has no primary key on the server", qPrintable(table));
    // Quoted so it can go straight into ORDER BY.
    return TableNames::quote(column);
}

QMap<QString, QStringList> TestTables::snapshot(const QString &connection)
{
    const bool server = onServer(Connection::open(connection));
    // On the server only base tables of the current schema are listed, so views and catalogue
    // tables stay out. On SQLite, sqlite_master also lists sqlite_sequence, which is how its
    // counters enter the snapshot.
    const QStringList names = TestDb::rows(
        server ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                "table_schema = current_schema() AND table_type = 'BASE TABLE'")
               : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"),
        connection);
    QMap<QString, QStringList> tables;
    // Each table maps to its rows as TestDb::rows gives them. Two snapshots are equal only when
    // contents and row order both match.
    for (const QString &name : names)
        tables.insert(name,
                      TestDb::rows(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                       .arg(TableNames::quote(name), rowKey(name, connection)),
                                   connection));
    return tables;
}

void TestTables::failOn(const QString &event, const QString &table, const QString &message,
                        const QString &connection)
{
    // The trigger is named after event and table, so event INSERT on T_Menu gives
    // fail_INSERT_T_Menu.
    const QString trigger = TableNames::quote(QStringLiteral("fail_%1_%2").arg(event, table));
    if (!onServer(Connection::open(connection))) {
        // RAISE(ABORT, message) makes the statement fail with the message and undoes that
        // statement's changes.
        TestDb::exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, "
                                    "%4); END")
                         .arg(trigger, event, TableNames::quote(table), quotedLiteral(message)),
                     connection);
        return;
    }
    // One shared function raises its first trigger argument, so each trigger carries its own
    // message. CREATE OR REPLACE lets every call define the function again.
    QVERIFY(!serverValue(connection,
                         QStringLiteral("CREATE OR REPLACE FUNCTION velmora_test_fail() RETURNS "
                                        "trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
                                        "'%', TG_ARGV[0]; END $$"))
                 .isEmpty());
    // QVERIFY returns from this function on failure, so no trigger is created when the function
    // was not.
    QVERIFY(!serverValue(connection,
                         QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH "
                                        "ROW EXECUTE FUNCTION velmora_test_fail(%4)")
                             .arg(trigger, event, TableNames::quote(table), quotedLiteral(message)))
                 .isEmpty());
}

void TestTables::setLastNumber(const QString &table, qint64 number, const QString &connection)
{
    if (!onServer(Connection::open(connection))) {
        // sqlite_sequence keeps AUTOINCREMENT's last number per table. Deleting first leaves
        // exactly one row for the table, so a number of 41 makes the next row 42.
        TestDb::exec(
            QStringLiteral("DELETE FROM sqlite_sequence WHERE name = %1").arg(quotedLiteral(table)),
            connection);
        TestDb::exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (%1, %2)")
                         .arg(quotedLiteral(table))
                         .arg(number),
                     connection);
        return;
    }
    // attidentity is non-empty only for identity columns, so this finds the column the server
    // numbers itself.
    const QString column = serverValue(
        connection,
        QStringLiteral("SELECT attname FROM pg_attribute WHERE attidentity <> '' AND attrelid = "
                       "to_regclass(quote_ident(?))"),
        {table});
    QVERIFY2(!column.isEmpty(), qPrintable(table + QStringLiteral(" has no identity column")));
    // The two-argument setval marks the value as already used, so the next generated number is
    // number + 1, as on SQLite.
    QVERIFY(!serverValue(connection,
                         QStringLiteral("SELECT setval(pg_get_serial_sequence(quote_ident(?), "
                                        "?), ?)"),
                         {table, column, number})
                 .isEmpty());
}
