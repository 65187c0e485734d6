/*
 * Runs the program's store layer and account window against a PostgreSQL server and checks what
 * they report when the server ends the connection, when a statement hits its time limit, and when
 * the signed-in role has limited rights. Each test makes a Fixture with the B02 tables and
 * connects. Server-side setup goes through asAdministrator, which uses the test server's own
 * settings. ClerkRole makes a throwaway login role; signIn writes it into the settings file and
 * the password store, then sets up both named connections again. init skips every test when no
 * server is available, and cleanup clears the stored password.
 */
#include "accounts/accountlistwindow.h"
#include "accountwindow.h"
#include "fixture.h"
#include "messagecatcher.h"
#include "store/accountrecords.h"
#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/connection.h"
#include "store/databasesettings.h"
#include "store/paths.h"
#include "store/serverconnection.h"
#include "store/serverpassword.h"
#include "store/storefault.h"
#include "testmain.h"
#include "testserver.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <QUuid>

// A clerk on a shared server: what the program says and does when the connection breaks, when a
// statement is cancelled, and when the clerk's role may read but not write.
namespace {
// The B02 account tables; the grants below name them under the schema accounts.
const char Accounts[] =
    "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, F_BankCode TEXT, "
    "indexID INTEGER);\n"
    "CREATE TABLE \"帐户_B02\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B02\" (indexID, 户名) VALUES (1, '甲'), (2, '乙');\n"
    "CREATE TABLE \"帐户明细_B02\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER);\n";
const char Catalogue[] = "CREATE TABLE T_LastBank (F_BankName TEXT, F_BankCode TEXT);\n";

// Runs statements as the cluster's own superuser, on the fixture's database.
void asAdministrator(const QString &database, const QStringList &statements)
{
    // A failing QVERIFY2 returns only from this helper, so later statements are skipped but the
    // calling test goes on.
    ServerConnection admin(TestServer::settings(database), {});
    QSqlQuery query(admin.database());
    for (const QString &sql : statements)
        QVERIFY2(query.exec(sql), qPrintable(sql + ": " + query.lastError().text()));
}

// The server process behind the accounts connection, or -1 if no row comes back; a different pid
// means a new connection.
qint64 backendPid()
{
    QSqlQuery query = BoundQuery::run(Connection::accountsName(), {"SELECT pg_backend_pid()", {}});
    return query.next() ? query.value(0).toLongLong() : -1;
}

// A login role of its own with a password, dropped with the object: made before the fixture, whose
// database holds its rights.
struct ClerkRole
{
    // "clerk_" plus the first 12 of the 32 hex digits of a random UUID, so the name needs no
    // quoting in the SQL below.
    QString name = QStringLiteral("clerk_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QString password = QUuid::createUuid().toString(QUuid::Id128);
    ClerkRole()
    {
        asAdministrator("postgres",
                        {QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(name, password)});
    }
    // Runs when the test ends, after the Fixture declared below it has been destroyed.
    ~ClerkRole() { asAdministrator("postgres", {"DROP ROLE IF EXISTS " + name}); }

    // The program's connections as this clerk.
    void signIn(Fixture &fixture) const
    {
        // Only the user differs from the fixture's server settings; the password is kept apart in
        // ServerPassword.
        DatabaseSettings settings;
        settings.engine = DatabaseSettings::Engine::PostgreSQL;
        settings.server = TestServer::settings(fixture.serverDatabase());
        settings.server.user = name;
        settings.write(Paths::settingsFile());
        ServerPassword::set(password);
        for (const QString &connection :
             {Connection::accountsName(), Connection::catalogueName()}) {
            const QString text = Connection::connectionString(connection);
            // The connection string is read before release and configured again, so the next open
            // uses the new settings.
            Connection::release(connection);
            Connection::configure(connection, text);
        }
    }
};
} // namespace

class ServerClerksTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lostConnection_saysSoAndTheNextStepReconnects();
    void cancelledStatement_isNoLostConnection();
    void readingRole_opensTheBankReadOnly();
    void roleWithoutUpdate_saysItMayNotChangeTheRecords();
    void clerkOfTheAdministratorsSetUp_keepsAccounts();
};

void ServerClerksTest::init()
{
    if (!Fixture::onServer())
        QSKIP("needs a PostgreSQL server (the _pg run)");
}

void ServerClerksTest::cleanup()
{
    // A clerk password left set would carry into the next test's connections.
    ServerPassword::clear();
}

void ServerClerksTest::lostConnection_saysSoAndTheNextStepReconnects()
{
    Fixture fixture;
    fixture.writeAccounts(Accounts);
    fixture.connect();
    const qint64 before = backendPid();
    // The administrator ends the very backend the program is using, so the program learns of it
    // only on its next statement.
    asAdministrator(fixture.serverDatabase(),
                    {QStringLiteral("SELECT pg_terminate_backend(%1)").arg(before)});
    try {
        BoundQuery::run(Connection::accountsName(), {"SELECT count(*) FROM \"帐户_B02\"", {}});
        QFAIL("a statement on a connection the server ended went through");
    } catch (const AppError &error) {
        QCOMPARE(error.kind(), AppError::Kind::ConnectionLost);
        QCOMPARE(
            error.text(),
            QStringLiteral("与数据库服务器的连接断开了。您输入的内容还在，连接恢复后请再保存。"));
    }
    // No restart: the next step opens a connection of its own.
    const qint64 after = backendPid();
    // A positive pid that differs from the old one shows this query ran on a new connection.
    QVERIFY(after > 0 && after != before);
}

void ServerClerksTest::cancelledStatement_isNoLostConnection()
{
    Fixture fixture;
    fixture.writeAccounts(Accounts);
    fixture.connect();
    const qint64 before = backendPid();
    // A 100 ms limit on the program's own connection makes the five-second sleep be cancelled by
    // the server.
    QVERIFY(QSqlQuery(Connection::open(Connection::accountsName()))
                .exec("SET statement_timeout = 100"));
    try {
        BoundQuery::run(Connection::accountsName(), {"SELECT pg_sleep(5)", {}});
        QFAIL("the statement was not cancelled");
    } catch (const AppError &error) {
        QCOMPARE(error.kind(), AppError::Kind::Cancelled);
    }
    // The limit is reset before more queries run on this connection, since cancelling leaves the
    // connection open.
    QVERIFY(
        QSqlQuery(Connection::open(Connection::accountsName())).exec("RESET statement_timeout"));
    // The unchanged pid shows that a cancel did not close the connection.
    QCOMPARE(backendPid(), before);
}

void ServerClerksTest::readingRole_opensTheBankReadOnly()
{
    ClerkRole reader;
    Fixture fixture;
    fixture.writeAccounts(Accounts);
    fixture.writeCatalogue(Catalogue);
    fixture.connect();
    // SELECT only, on both schemas, which is what makes the connection count as read-only.
    asAdministrator(fixture.serverDatabase(),
                    {"GRANT USAGE ON SCHEMA accounts, catalogue TO " + reader.name,
                     "GRANT SELECT ON ALL TABLES IN SCHEMA accounts, catalogue TO " + reader.name});
    reader.signIn(fixture);
    QVERIFY(Connection::isReadOnly(Connection::accountsName()));

    MessageCatcher catcher;
    auto form = AccountWindow::open("B02");
    QCOMPARE(form->windowTitle(), QStringLiteral("银行B02----用户列表（只读）"));
    for (const char *name :
         {"NewButton", "ChangButton", "CopyButton", "SaveButton", "DeleteButton"})
        QVERIFY2(!form->findChild<QToolButton *>(name)->isEnabled(), name);
    form->close();
    form.reset();
    Connection::release(Connection::accountsName());
    Connection::release(Connection::catalogueName());
    // Nothing failed on the way; closing tells, as for read-only files, that the layout stays.
    QCOMPARE(catcher.texts(), QStringList{"数据文件是只读的，列布局不会保存。"});
}

void ServerClerksTest::roleWithoutUpdate_saysItMayNotChangeTheRecords()
{
    ClerkRole clerk;
    Fixture fixture;
    fixture.writeAccounts(Accounts);
    fixture.connect();
    // May add money rows, so not a reader; may not change accounts.
    asAdministrator(fixture.serverDatabase(),
                    {"GRANT USAGE ON SCHEMA accounts TO " + clerk.name,
                     "GRANT SELECT ON ALL TABLES IN SCHEMA accounts TO " + clerk.name,
                     "GRANT INSERT ON accounts.\"T_MoneyConfig\" TO " + clerk.name});
    clerk.signIn(fixture);
    QVERIFY(!Connection::isReadOnly(Connection::accountsName()));
    try {
        BoundQuery::run(Connection::accountsName(),
                        {"UPDATE \"帐户_B02\" SET \"户名\" = ? WHERE \"ID\" = 1", {"丙"}});
        QFAIL("a role without UPDATE changed a record");
    } catch (const AppError &error) {
        QCOMPARE(error.kind(), AppError::Kind::NoPrivilege);
        QCOMPARE(error.text(), QStringLiteral("您的数据库账号没有修改这些记录的权限。"));
    }
    Connection::release(Connection::accountsName());
    Connection::release(Connection::catalogueName());
}

// The rights the README gives a clerk are enough for everything a clerk does, and no more.
void ServerClerksTest::clerkOfTheAdministratorsSetUp_keepsAccounts()
{
    ClerkRole clerk;
    Fixture fixture;
    fixture.writeAccounts(Accounts);
    fixture.writeCatalogue(Catalogue);
    fixture.connect();
    const QString group = clerk.name + "_group";
    asAdministrator(
        fixture.serverDatabase(),
        {"CREATE ROLE " + group + " NOLOGIN",
         "GRANT USAGE ON SCHEMA catalogue, accounts TO " + group,
         "GRANT SELECT ON ALL TABLES IN SCHEMA catalogue TO " + group,
         "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA accounts TO " + group,
         "GRANT USAGE ON ALL SEQUENCES IN SCHEMA accounts TO " + group,
         "GRANT USAGE ON SCHEMA history TO " + group,
         "GRANT SELECT, INSERT ON history.changes TO " + group,
         "GRANT " + group + " TO " + clerk.name});
    // Declared after the fixture and the clerk, so it runs before them. DROP OWNED BY removes the
    // group's grants in this database so that DROP ROLE can succeed.
    const auto dropGroup = qScopeGuard([&] {
        asAdministrator(fixture.serverDatabase(), {"DROP OWNED BY " + group, "DROP ROLE " + group});
    });
    clerk.signIn(fixture);
    QVERIFY(!Connection::isReadOnly(Connection::accountsName()));
    // The catalogue schema has only SELECT, so it alone is read-only.
    QVERIFY(Connection::isReadOnly(Connection::catalogueName()));

    AccountRecords records(Connection::accountsName(), "B02");
    const AccountRecords::Added added = records.createAccount();
    // The seeded rows hold numbers 1 and 2, so a new account gets 3 and the copy of account 1 gets
    // 4.
    QCOMPARE(added.number, qint64(3));
    const AccountRecords::Added copied = records.copyAccount(1);
    QCOMPARE(copied.number, qint64(4));
    records.deleteAccount(added.rowid);
    BoundQuery::run(Connection::accountsName(),
                    {"UPDATE \"帐户_B02\" SET \"户名\" = ? WHERE \"indexID\" = 4", {"丁"}});
    QSqlQuery names = BoundQuery::run(
        Connection::accountsName(), {"SELECT \"户名\" FROM \"帐户_B02\" ORDER BY \"indexID\"", {}});
    QStringList read;
    while (names.next())
        read << names.value(0).toString();
    // Number 3 has been deleted and the copy, number 4, renamed, which leaves the two seeded names
    // and 丁 in indexID order.
    QCOMPARE(read, QStringList({"甲", "乙", "丁"}));
    Connection::release(Connection::accountsName());
    Connection::release(Connection::catalogueName());
}

VELMORA_WINDOW_TEST_MAIN(ServerClerksTest)

#include "tst_serverclerks.moc"
