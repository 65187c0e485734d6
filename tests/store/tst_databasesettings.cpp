/*
 * Tests how the [Database] section of velmora.ini is read and written, and what the user is told
 * when a connection cannot be opened. The read rows write raw ini text through readText into
 * DatabaseSettings::read and compare a pipe-joined summary of the result. Rows that throw instead
 * must name the bad key and the file, and Connection::open must then report the same sentence. The
 * server tests run only when TestServer::requested() is true. They spoil one setting in the
 * fixture's velmora.ini, open the catalogue connection, and expect a given AppError kind and
 * wording that never contains the password used.
 */
#include "fixture.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/databasesettings.h"
#include "store/serverconnection.h"
#include "store/serverpassword.h"
#include "testserver.h"

#include <QSqlError>
#include <QTest>

// Which engine velmora.ini chooses, and reaching the server it names.
class DatabaseSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void write_keepsOtherKeys();
    void open_serverMessages_data();
    void open_serverMessages();
    void test_answersClearly();

private:
    static DatabaseSettings readText(const Fixture &fixture, const QByteArray &ini);
};

// Every row goes through a file on disk, as the program reads it, so section and key letter case,
// UTF-8 values and defaults are tested from real file bytes.
DatabaseSettings DatabaseSettingsTest::readText(const Fixture &fixture, const QByteArray &ini)
{
    const_cast<Fixture &>(fixture).writeFile(QStringLiteral("velmora.ini"), ini);
    return DatabaseSettings::read(fixture.path(QStringLiteral("velmora.ini")));
}

void DatabaseSettingsTest::read_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("read"); // engine|host|port|name|user|sslmode, or the error's key
    // With no settings, the engine is SQLite with port 5432 and sslmode prefer, and the other
    // server fields stay empty. A Password key alone does not switch the engine.
    QTest::newRow("no file: SQLite") << QByteArray() << "SQLite||5432|||prefer";
    QTest::newRow("password only: SQLite")
        << QByteArray("[Database]\nPassword=x\n") << "SQLite||5432|||prefer";
    // Section and key names match without letter case ([database], engine). The engine comes back
    // in its canonical spelling, and the SslMode value is lower-cased, so Verify-Full reads as
    // verify-full.
    QTest::newRow("server with every key")
        << QByteArray("[database]\nengine=postgresql\nHost=db.office\nPort=6543\nName=帐务\n"
                      "User=clerk\nSslMode=Verify-Full\n")
        << "PostgreSQL|db.office|6543|帐务|clerk|verify-full";
    // Only Host and Name are given, so port falls back to 5432, user stays empty and sslmode to
    // prefer.
    QTest::newRow("server, defaults")
        << QByteArray("[Database]\nEngine=PostgreSQL\nHost=h\nName=n\n")
        << "PostgreSQL|h|5432|n||prefer";
    // For a refused value the expected column is Key=Value, which the error text must contain.
    // 99999 lies above the highest TCP port, 65535.
    QTest::newRow("unknown engine") << QByteArray("[Database]\nEngine=Oracle\n") << "Engine=Oracle";
    QTest::newRow("bad port") << QByteArray("[Database]\nEngine=PostgreSQL\nName=n\nPort=99999\n")
                              << "Port=99999";
    QTest::newRow("bad encryption mode")
        << QByteArray("[Database]\nEngine=PostgreSQL\nName=n\nSslMode=always\n")
        << "SslMode=always";
    // A PostgreSQL engine without Name is refused, and only the key's name is required in the
    // message.
    QTest::newRow("server without a database")
        << QByteArray("[Database]\nEngine=PostgreSQL\nHost=h\n") << "Name";
}

void DatabaseSettingsTest::read()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, read);
    Fixture fixture;
    // A row either reads or throws. A row that should fail but parses reaches the QCOMPARE with a
    // key string instead of a summary, and fails there.
    try {
        const DatabaseSettings settings = readText(fixture, ini);
        const ServerSettings &server = settings.server;
        QCOMPARE(
            QStringList({DatabaseSettings::engineName(settings.engine), server.host,
                         QString::number(server.port), server.name, server.user, server.sslMode})
                .join(QLatin1Char('|')),
            read);
    } catch (const AppError &error) {
        // Both the offending key text and the file name must appear, so the user knows which line
        // to edit.
        QVERIFY2(error.text().contains(read) && error.text().contains("velmora.ini"),
                 qPrintable(error.text()));
        // The program then opens nothing: the connections report the same sentence.
        Connection::configure(Connection::accountsName(), {});
        try {
            Connection::open(Connection::accountsName());
            QFAIL("opened despite a velmora.ini it cannot read");
        } catch (const AppError &openError) {
            // Compared for equality, not containment: the open failure must carry the whole
            // settings sentence.
            QCOMPARE(openError.text(), error.text());
        }
    }
}

// The file starts with a comment, CRLF line ends and a Password key. After write and read, the
// settings must round-trip and the file must still begin with those exact bytes, so write leaves
// keys it does not own as they were.
void DatabaseSettingsTest::write_keepsOtherKeys()
{
    Fixture fixture;
    fixture.writeFile("velmora.ini", "; local files\r\n[Database]\r\nPassword=secret\r\n");
    DatabaseSettings settings;
    settings.engine = DatabaseSettings::Engine::PostgreSQL;
    // Given the values, the brace order is host, port, name, user and SSL mode, the same order as
    // the read test's pipe summary.
    settings.server = {QStringLiteral("db"), 5433, QStringLiteral("帐务"), QStringLiteral("clerk"),
                       QStringLiteral("require")};
    settings.write(fixture.path("velmora.ini"));
    const DatabaseSettings back = DatabaseSettings::read(fixture.path("velmora.ini"));
    QCOMPARE(back.engine, settings.engine);
    QVERIFY(back.server == settings.server);
    QFile file(fixture.path("velmora.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("; local files\r\n[Database]\r\nPassword=secret\r\n"));
}

void DatabaseSettingsTest::open_serverMessages_data()
{
    // change picks the setting to spoil. password stores a wrong server password, name points at a
    // missing database, and port points at port 1. empty leaves all settings intact, so the
    // failure comes from the catalogue's missing tables.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("wrong password") << "password" << int(AppError::Kind::LoginRefused) << "密码";
    QTest::newRow("no such database")
        << "name" << int(AppError::Kind::MissingObject) << "没有数据库";
    QTest::newRow("nothing listens") << "port" << int(AppError::Kind::Unreachable) << "无法连接";
    QTest::newRow("no tables yet") << "empty" << int(AppError::Kind::MissingObject) << "复制";
}

// Opening the program's connections on a server that refuses, is not there or is empty says so
// in a sentence of its own, with the driver's words as detail and never the password.
void DatabaseSettingsTest::open_serverMessages()
{
    if (!TestServer::requested())
        QSKIP("needs the test server: run as store_tst_databasesettings_pg");
    QFETCH(QString, change);
    QFETCH(int, kind);
    QFETCH(QString, says);
    // A copy of the accounts file alone: the catalogue's schema is not there.
    Fixture fixture;
    fixture.writeAccounts("CREATE TABLE T_A (x TEXT);\n");
    fixture.connect();
    // The password is distinctive, so any leak into the text or the detail is found by substring.
    const QString password = QStringLiteral("Wr0ng-Pa55");
    // Read from the default location after connect, then written back into the fixture's
    // velmora.ini with at most one field changed.
    DatabaseSettings settings = DatabaseSettings::read();
    if (change == "name")
        settings.server.name = QStringLiteral("no_such_database");
    else if (change == "port")
        settings.server.port = 1;
    else if (change == "password")
        ServerPassword::set(password);
    settings.write(fixture.path("velmora.ini"));
    // The catalogue is opened, not the accounts connection, because the accounts copy has a table
    // and the catalogue schema is what the empty row lacks.
    Connection::configure(Connection::catalogueName(), {});
    try {
        Connection::open(Connection::catalogueName());
        QFAIL("opened");
    } catch (const AppError &error) {
        // Cleared before the checks as well: a failing QCOMPARE returns from the function, and the
        // wrong password must not reach later rows.
        ServerPassword::clear();
        QCOMPARE(int(error.kind()), kind);
        QVERIFY2(error.text().contains(says), qPrintable(error.text()));
        QVERIFY(!error.text().contains(password) && !error.detail().contains(password));
    }
    ServerPassword::clear();
}

// Connection::test runs against a new, empty database. Without a password it must succeed and
// report zero tables. With a wrong one it must fail, give non-empty driver detail, and show the
// password in neither text nor detail.
void DatabaseSettingsTest::test_answersClearly()
{
    if (!TestServer::requested())
        QSKIP("needs the test server: run as store_tst_databasesettings_pg");
    const QString database = TestServer::createDatabase();
    ServerSettings server = TestServer::settings(database);
    const Connection::TestAnswer good = Connection::test(server, {});
    QVERIFY2(good.ok && good.tables == 0 && good.text.contains("空"), qPrintable(good.text));
    const Connection::TestAnswer refused = Connection::test(server, QStringLiteral("Wr0ng"));
    QVERIFY(!refused.ok);
    QVERIFY2(refused.text.contains("拒绝"), qPrintable(refused.text));
    QVERIFY(!refused.text.contains("Wr0ng") && !refused.detail.contains("Wr0ng"));
    QVERIFY(!refused.detail.isEmpty());
    TestServer::dropDatabase(database);
}

QTEST_GUILESS_MAIN(DatabaseSettingsTest)
#include "tst_databasesettings.moc"
