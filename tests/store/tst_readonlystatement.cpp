/*
 * Sends statements through ReadOnlyStatement::read on the catalogue connection and checks how they
 * are handled. Those that write, chain a second statement, change session settings, take locks or
 * make files must throw AppError with the refusal text and the Refused kind. The bank and account
 * counts, the absence of T_Made and the file listing of DATA must stay as they were, and the same
 * connection must still answer afterwards. Statements that only read, including ones that hide
 * keywords in comments, quoted names or strings, must return their expected number of rows. Each
 * test gets a fresh Fixture from init that holds the two files and is connected, and cleanup drops
 * it. Each data row names the engine its form is for, and rows for the other engine are skipped.
 */
#include "fixture.h"
#include "store/apperror.h"
#include "store/banklistmodel.h"
#include "store/connection.h"
#include "store/readonlystatement.h"
#include "testdb.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

// A bank-list statement from the catalogue runs only as one statement that reads; whatever else
// it would do is refused before any of it runs, on SQLite and on the server
// (store_tst_readonlystatement_pg).
namespace {
const char Catalogue[] = "CREATE TABLE T_BankList_QH (银行编码 TEXT, 银行名称 TEXT);\n"
                         "INSERT INTO T_BankList_QH VALUES ('B06', '青禾');\n"
                         "INSERT INTO T_BankList_QH VALUES ('B07', '南陌');\n";
const char Accounts[] = "CREATE TABLE \"帐户_B06\" (ID INTEGER PRIMARY KEY, 户名 TEXT);\n"
                        "INSERT INTO \"帐户_B06\" VALUES (1, '张三');\n";

// Engines are bit flags, so Both is 3 and matches either engine.
constexpr int SqliteOnly = 1;
constexpr int ServerOnly = 2;
constexpr int Both = SqliteOnly | ServerOnly;

bool runsHere(int engines)
{
    // Tests only the bit of the engine in use. For example, a ServerOnly row (2) on SQLite gives 2
    // & 1 = 0, so the row is skipped.
    return engines & (Fixture::onServer() ? ServerOnly : SqliteOnly);
}

ReadOnlyStatement::Rows readCatalogue(const QString &statement)
{
    // Opens the catalogue connection by name on each call and reads the statement through it.
    return ReadOnlyStatement::read(Connection::open(Connection::catalogueName()), statement);
}
} // namespace

class ReadOnlyStatementTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void read_refusesAllButOneReadingStatement_data();
    void read_refusesAllButOneReadingStatement();
    void read_runsWhatOnlyReads_data();
    void read_runsWhatOnlyReads();
    void bankList_showsRefusal();

private:
    QString dataFile(const QString &name) const { return m_fixture->path("DATA/" + name); }
    // Built in init and dropped in cleanup, so every test starts from the same two files.
    std::unique_ptr<Fixture> m_fixture;
};

void ReadOnlyStatementTest::init()
{
    // The files are written before connect, so the connection opens on the catalogue and accounts
    // given above.
    m_fixture = std::make_unique<Fixture>();
    m_fixture->writeCatalogue(Catalogue);
    m_fixture->writeAccounts(Accounts);
    m_fixture->connect();
}

void ReadOnlyStatementTest::cleanup()
{
    m_fixture.reset();
}

void ReadOnlyStatementTest::read_refusesAllButOneReadingStatement_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("engines");

    QTest::newRow("delete") << "DELETE FROM T_BankList_QH" << SqliteOnly;
    QTest::newRow("select, then delete")
        << "SELECT * FROM T_BankList_QH; DELETE FROM T_BankList_QH" << SqliteOnly;
    QTest::newRow("semicolon in a comment, then delete")
        << "SELECT 1 /* ; */; DELETE FROM T_BankList_QH" << SqliteOnly;
    // %1 is filled with the DATA folder, so any file the statement made would show up in the
    // listing compared below.
    QTest::newRow("vacuum into") << "VACUUM INTO '%1/copy.db'" << SqliteOnly;
    QTest::newRow("attach") << "ATTACH DATABASE '%1/made.db' AS made" << SqliteOnly;
    QTest::newRow("pragma writable_schema") << "PRAGMA writable_schema = ON" << SqliteOnly;
    QTest::newRow("pragma as a table") << "SELECT * FROM pragma_writable_schema" << SqliteOnly;
    QTest::newRow("insert from select")
        << "INSERT INTO T_BankList_QH SELECT * FROM T_BankList_QH" << SqliteOnly;
    QTest::newRow("create table") << "CREATE TABLE T_Made (a)" << SqliteOnly;
    QTest::newRow("cte, then delete")
        << "WITH d AS (SELECT 1) DELETE FROM T_BankList_QH" << SqliteOnly;
    QTest::newRow("begin") << "BEGIN" << SqliteOnly;

    // The server forms reach into the accounts schema, so a refusal also keeps the statement from
    // touching the other database's tables.
    QTest::newRow("server: select, then delete a bank")
        << "SELECT * FROM \"T_BankList_QH\"; DELETE FROM accounts.\"帐户_B06\"" << ServerOnly;
    QTest::newRow("server: commit in between")
        << "SELECT 1; COMMIT; DELETE FROM accounts.\"帐户_B06\"" << ServerOnly;
    QTest::newRow("server: data-modifying cte")
        << "WITH d AS (DELETE FROM accounts.\"帐户_B06\" RETURNING 1) SELECT * FROM d"
        << ServerOnly;
    QTest::newRow("server: delete returning")
        << "DELETE FROM accounts.\"帐户_B06\" RETURNING *" << ServerOnly;
    QTest::newRow("server: create table") << "CREATE TABLE \"T_Made\" (a int)" << ServerOnly;
    QTest::newRow("server: select into") << "SELECT 1 AS a INTO \"T_Made\"" << ServerOnly;
    QTest::newRow("server: set") << "SET search_path TO accounts" << ServerOnly;
    QTest::newRow("server: ends other sessions")
        << "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid()"
        << ServerOnly;
    // A quoted function name must be caught as surely as the bare spelling.
    QTest::newRow("server: function name quoted")
        << "SELECT \"pg_terminate_backend\"(0) AS x FROM \"T_BankList_QH\"" << ServerOnly;
    QTest::newRow("server: changes a setting")
        << "SELECT set_config('search_path', 'accounts', false)" << ServerOnly;
    QTest::newRow("server: lock beyond the transaction")
        << "SELECT pg_advisory_lock(1)" << ServerOnly;
    // FOR UPDATE only reads rows but locks them, so it is refused as well.
    QTest::newRow("server: locking read")
        << "SELECT * FROM \"T_BankList_QH\" FOR UPDATE" << ServerOnly;
}

void ReadOnlyStatementTest::read_refusesAllButOneReadingStatement()
{
    QFETCH(QString, statement);
    QFETCH(int, engines);
    if (!runsHere(engines))
        QSKIP("the other engine's form");
    const QString folder = m_fixture->path("DATA");
    // Only rows that contain %1 get the folder path.
    if (statement.contains("%1"))
        statement = statement.arg(folder);
    // The history file comes with the connections: not a file the statement made.
    Connection::open(Connection::catalogueName());
    // The listing is taken after the connections are open, so the only change it can catch is a
    // file the statement itself made.
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files);

    try {
        // Any return counts as a failure. Only an AppError carrying the refusal text and kind
        // passes.
        readCatalogue(statement);
        QFAIL("the statement ran");
    } catch (const AppError &error) {
        QCOMPARE(error.text(), ReadOnlyStatement::refusalText());
        QCOMPARE(error.kind(), AppError::Kind::Refused);
    }
    // Counts of 2 banks and 1 account show that no part ran, including the part after a first
    // select.
    QCOMPARE(TestDb::rows("SELECT count(*) FROM T_BankList_QH", Connection::catalogueName()),
             QStringList{"2"});
    QCOMPARE(TestDb::rows("SELECT count(*) FROM \"帐户_B06\""), QStringList{"1"});
    // Each engine keeps its own list of tables, so the check for T_Made asks the one in use.
    if (Fixture::onServer()) {
        QCOMPARE(TestDb::rows("SELECT count(*) FROM information_schema.tables "
                              "WHERE table_name = 'T_Made'",
                              Connection::catalogueName()),
                 QStringList{"0"});
    } else {
        QCOMPARE(TestDb::rows("SELECT count(*) FROM sqlite_master WHERE name = 'T_Made'",
                              Connection::catalogueName()),
                 QStringList{"0"});
    }
    // An unchanged list of files rules out VACUUM INTO and ATTACH having written anything.
    QCOMPARE(QDir(folder).entryList(QDir::Files), filesBefore);
    // The connection goes on as before.
    try {
        // The connection that refused the statement must still run a plain read and return one
        // row.
        QCOMPARE(readCatalogue("SELECT 1").rows.size(), 1);
    } catch (const AppError &error) {
        QFAIL(qPrintable(error.text() + ' ' + error.detail()));
    }
}

void ReadOnlyStatementTest::read_runsWhatOnlyReads_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("engines");
    // The expected number of rows the statement returns.
    QTest::addColumn<int>("rows");

    QTest::newRow("plain") << "SELECT 银行编码, 银行名称 FROM T_BankList_QH" << Both << 2;
    // The trailing semicolon followed by a comment is tried only on SQLite.
    QTest::newRow("trailing semicolon and comment")
        << "SELECT * FROM T_BankList_QH; -- every bank" << SqliteOnly << 2;
    QTest::newRow("keywords in a comment")
        << "SELECT * FROM T_BankList_QH /* ; DELETE FROM T_BankList_QH; VACUUM */" << Both << 2;
    QTest::newRow("keywords in a quoted name")
        << "SELECT 银行编码 AS [DELETE FROM T_BankList_QH; ATTACH] FROM T_BankList_QH" << Both << 2;
    QTest::newRow("keywords in a string")
        << "SELECT 银行编码 FROM T_BankList_QH WHERE 银行名称 <> '; DROP TABLE T_BankList_QH'"
        << Both << 2;
    // The recursion stops at i = 3, which gives the rows 1, 2 and 3.
    QTest::newRow("recursive")
        << "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
           "SELECT i FROM n"
        << Both << 3;
    QTest::newRow("functions") << "SELECT upper(银行编码), length(银行名称) FROM T_BankList_QH"
                               << Both << 2;
    QTest::newRow("function names in strings")
        << "SELECT 银行编码 FROM T_BankList_QH WHERE 银行名称 <> 'pg_terminate_backend(1)'" << Both
        << 2;
}

void ReadOnlyStatementTest::read_runsWhatOnlyReads()
{
    QFETCH(QString, statement);
    QFETCH(int, engines);
    QFETCH(int, rows);
    if (!runsHere(engines))
        QSKIP("the other engine's form");
    try {
        // Each statement passes through TestDb::quoted for the catalogue connection before it is
        // read.
        const ReadOnlyStatement::Rows result =
            readCatalogue(TestDb::quoted(statement, Connection::catalogueName()));
        QCOMPARE(result.rows.size(), rows);
    } catch (const AppError &error) {
        QFAIL(qPrintable(error.text() + ' ' + error.detail()));
    }
    // The count is still 2, so reading left the table as it was.
    QCOMPARE(TestDb::rows("SELECT count(*) FROM T_BankList_QH", Connection::catalogueName()),
             QStringList{"2"});
}

// Opening an entry: the list stays empty and says why.
void ReadOnlyStatementTest::bankList_showsRefusal()
{
    BankListModel model(Connection::catalogueName());
    try {
        // The server form puts the table name in quotes. Either way, a delete follows the select.
        model.load(Fixture::onServer() ? "SELECT 1; DELETE FROM \"T_BankList_QH\""
                                       : "SELECT 1; DELETE FROM T_BankList_QH");
        QFAIL("the statement ran");
    } catch (const AppError &error) {
        QCOMPARE(error.text(), ReadOnlyStatement::refusalText());
    }
    // A refused load leaves the model not loaded, and the delete never ran.
    QVERIFY(!model.isLoaded());
    QCOMPARE(TestDb::rows("SELECT count(*) FROM T_BankList_QH", Connection::catalogueName()),
             QStringList{"2"});
}

QTEST_GUILESS_MAIN(ReadOnlyStatementTest)
#include "tst_readonlystatement.moc"
