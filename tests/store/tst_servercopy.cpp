/*
 * Tests the copy of the accounts and catalogue files to a server database, along with the rewrite
 * of bank-list statements into the server's form. JetSql::forServer and ServerCopyIn::line are
 * checked directly with no server. The other tests skip unless Fixture is on a server. They build
 * files from the scripts below, copy them through the Fixture's connect or through ServerCopy::run
 * into a fresh TestServer database, and read back types, values, keys, identities, indexes and
 * pictures. Failure cases (a cancel from the progress report, a second copy, an unparsable date, a
 * row the server refuses) must leave zero tables, or leave the earlier copy untouched. A summary
 * lists which statements were rewritten and which failed, and statements that would write are
 * listed, never run.
 */
#include "fixture.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/jetsql.h"
#include "store/readonlystatement.h"
#include "store/serverconnection.h"
#include "store/servercopy.h"
#include "store/servercopyin.h"
#include "testdb.h"
#include "testserver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The copy of the two files to a server database, and the rewrite of the bank-list statements
// it does on the way. The copies need the test server (store_tst_servercopy_pg).
namespace {
// The accounts file has AUTOINCREMENT keys, a details table with no key, two indexes (one
// descending), and date, money and yes/no values in several forms, including a blank date and
// money held as text.
const char Accounts[] =
    "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, F_BankCode TEXT,"
    " indexID INTEGER, 月费 CURRENCY DEFAULT 0, 提醒 BOOLEAN DEFAULT 0, 说明 TEXT DEFAULT '');\n"
    "CREATE INDEX ix_MoneyConfig_Bank ON T_MoneyConfig (F_BankCode, indexID DESC);\n"
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER,"
    " 户名 TEXT, 开户日期 DATETIME, 余额 CURRENCY, 已销户 BOOLEAN, 备注 TEXT);\n"
    "CREATE TABLE \"帐户明细_B01\" (indexID INTEGER, 日期 DATETIME, 摘要 TEXT);\n"
    "CREATE INDEX \"帐户明细_B01_indexID\" ON \"帐户明细_B01\" (indexID);\n"
    "INSERT INTO \"帐户_B01\" VALUES (1, 1, '张三', '2020-01-02T03:04:05', 0.1, 1, NULL);\n"
    "INSERT INTO \"帐户_B01\" VALUES (2, 2, '李四', '2021-12-31 23:59:59', 1234567890.1234, 0,"
    " 'it''s');\n"
    "INSERT INTO \"帐户_B01\" VALUES (7, 3, '王五', '', '12345678901234.5678', 0, '');\n"
    // The highest number ever given was 9: numbering goes on past it, not past 7.
    "INSERT INTO \"帐户_B01\" VALUES (9, 4, '赵六', NULL, -5, 1, NULL);\n"
    "DELETE FROM \"帐户_B01\" WHERE ID = 9;\n"
    "INSERT INTO \"帐户明细_B01\" VALUES (2, '2021-01-01', '第二');\n"
    "INSERT INTO \"帐户明细_B01\" VALUES (1, '2021-01-02', '第一');\n"
    "INSERT INTO T_MoneyConfig (F_BankCode, indexID, 月费) VALUES ('B01', 1, 2.5);\n";

// Both T_Menu entries have F_TYPE 1. One statement names its table in lower case, and the other
// names a table that does not exist.
const char Catalogue[] =
    "CREATE TABLE T_Menu (F_TYPE INTEGER, F_BankName TEXT, F_BankSQL TEXT, F_Image BLOB);\n"
    "CREATE TABLE T_LastBank (F_BankName TEXT, F_BankCode TEXT);\n"
    "CREATE TABLE T_BankList (所属 TEXT, 银行编码 TEXT, 银行名称 TEXT);\n"
    "INSERT INTO T_BankList VALUES ('BC', 'B03', '北辰');\n"
    "INSERT INTO T_Menu VALUES (1, '北辰商业银行',"
    " 'SELECT 银行编码,银行名称 FROM t_banklist WHERE 所属=''BC''', NULL);\n"
    "INSERT INTO T_Menu VALUES (1, '缺表银行', 'SELECT * FROM T_NoSuchList', NULL);\n";

// 512 bytes that run through every value from 0 to 255 twice.
QByteArray everyByte()
{
    QByteArray bytes;
    for (int i = 0; i < 512; ++i)
        bytes.append(char(i % 256));
    return bytes;
}

// Used as the first line of each copy test, so that test is skipped unless the Fixture is on a
// server.
#define REQUIRE_SERVER()                                                                           \
    if (!Fixture::onServer())                                                                      \
    QSKIP("copies to the test server: run as store_tst_servercopy_pg")

// Reads from the accounts connection unless another is named.
QStringList serverRows(const QString &sql, const QString &connection = Connection::accountsName())
{
    return TestDb::rows(sql, connection);
}
} // namespace

class ServerCopyTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void forServer_quotesNamesAndTranslates_data();
    void forServer_quotesNamesAndTranslates();
    void copy_typesRowsAndMoney();
    void copy_keysAndNumberingGoOn();
    void copy_picturesAndIndexes();
    void copy_manyRowsKeepTheirOrder();
    void copyLine_escapesWhatCopyReads_data();
    void copyLine_escapesWhatCopyReads();
    void copy_textArrivesAsTyped();
    void copy_cancelledMidTableLeavesConnectionUsable();
    void copy_statementsRewrittenAndTried();
    void copy_statementsThatWriteListedNotRun();
    void copy_refusesDatabaseWithTables();
    void copy_failedRowLeavesNothing();
    void copy_rowRefusedLeavesNothing_data();
    void copy_rowRefusedLeavesNothing();

private:
    void copyFixture();
    std::unique_ptr<Fixture> m_fixture;
};

void ServerCopyTest::init()
{
    m_fixture = std::make_unique<Fixture>();
}

void ServerCopyTest::cleanup()
{
    m_fixture.reset();
}

void ServerCopyTest::copyFixture()
{
    // Both files are written, then every F_TYPE 1 row gets the same picture as a hex literal. That
    // covers both T_Menu rows, which is why two pictures are counted later. Then the Fixture
    // connects, and the tests read the copy from the server.
    m_fixture->writeAccounts(Accounts);
    m_fixture->writeCatalogue(Catalogue);
    Fixture::runScript(m_fixture->path(QStringLiteral("DATA/BankSQL.MDB")),
                       QStringLiteral("UPDATE T_Menu SET F_Image = X'%1' WHERE F_TYPE = 1;\n")
                           .arg(QString::fromLatin1(everyByte().toHex())));
    m_fixture->connect();
}

void ServerCopyTest::forServer_quotesNamesAndTranslates_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("server");
    // The keys of the names map are in lower case, and quoted output uses the map's spelling.
    // 'B''C' stays a literal with its doubled quote.
    QTest::newRow("names as spelled, literals kept")
        << "SELECT 银行编码, f_bankname FROM t_banklist WHERE 所属='B''C'"
        << "SELECT \"银行编码\", \"F_BankName\" FROM \"T_BankList\" WHERE \"所属\"='B''C'";
    // "BC" matches no name in the map, so it becomes a single-quoted string. "银行名称" does match, so
    // it stays a quoted name.
    QTest::newRow("double quotes: a name when it is one, else text")
        << "SELECT \"银行名称\" FROM T_BankList WHERE 所属 = \"BC\""
        << "SELECT \"银行名称\" FROM \"T_BankList\" WHERE \"所属\" = 'BC'";
    // TOP 5 becomes LIMIT 5, placed before the trailing semicolon. & becomes ||, LIKE becomes
    // ILIKE, and brackets and backquotes become double quotes.
    QTest::newRow("brackets, TOP, & and LIKE")
        << "SELECT TOP 5 [银行名称] & '支行' FROM `T_BankList` WHERE 银行名称 LIKE '北%';"
        << "SELECT \"银行名称\" || '支行' FROM \"T_BankList\" WHERE \"银行名称\" ILIKE '北%' "
           "LIMIT 5;";
    // ifnull becomes COALESCE. The alias b and count are not in the map, so they are left as they
    // are.
    QTest::newRow("functions and unknown words left alone")
        << "SELECT ifnull(所属, 'x') AS b, count(*) FROM T_BankList b"
        << "SELECT COALESCE(\"所属\", 'x') AS b, count(*) FROM \"T_BankList\" b";
}

void ServerCopyTest::forServer_quotesNamesAndTranslates()
{
    QFETCH(QString, statement);
    QFETCH(QString, server);
    const QHash<QString, QString> names = {{"t_banklist", "T_BankList"},
                                           {"银行编码", "银行编码"},
                                           {"银行名称", "银行名称"},
                                           {"所属", "所属"},
                                           {"f_bankname", "F_BankName"}};
    // The map passed in supplies the server spelling of each table and column name.
    QCOMPARE(JetSql::forServer(statement, names), server);
}

void ServerCopyTest::copy_typesRowsAndMoney()
{
    REQUIRE_SERVER();
    copyFixture();
    // Types as the server holds them.
    QCOMPARE(serverRows("SELECT column_name || ':' || data_type || ':' || "
                        "coalesce(numeric_precision, 0) || ',' || coalesce(numeric_scale, 0) "
                        "FROM information_schema.columns WHERE table_schema = 'accounts' "
                        "AND table_name = '帐户_B01' ORDER BY ordinal_position"),
             QStringList({"ID:bigint:64,0", "indexID:bigint:64,0", "户名:text:0,0",
                          "开户日期:timestamp without time zone:0,0", "余额:numeric:19,4",
                          "已销户:boolean:0,0", "备注:text:0,0"}));
    // Money as the decimal the file's number reads as (the file held a double), blank date-times as
    // null, 0/1 as booleans.
    QCOMPARE(serverRows("SELECT ID, 户名, 开户日期::text, 余额::text, 已销户::text, "
                        "coalesce(备注, 'NULL') FROM 帐户_B01 ORDER BY ID"),
             QStringList({"1|张三|2020-01-02 03:04:05|0.1000|true|NULL",
                          "2|李四|2021-12-31 23:59:59|1234567890.1234|false|it's",
                          "7|王五|NULL|12345678901234.5680|false|"}));
    // Defaults go along, in the server's forms.
    TestDb::exec("INSERT INTO T_MoneyConfig (F_BankCode, indexID) VALUES ('B02', 1)");
    // The insert leaves out 月费, 提醒 and 说明, so their defaults apply: 0.0000, false, and an empty
    // text that the brackets show as [] rather than a null.
    QCOMPARE(serverRows("SELECT 月费::text, 提醒::text, '[' || 说明 || ']' FROM T_MoneyConfig "
                        "WHERE F_BankCode = 'B02'"),
             QStringList{"0.0000|false|[]"});
}

void ServerCopyTest::copy_keysAndNumberingGoOn()
{
    REQUIRE_SERVER();
    copyFixture();
    // The row key numbers on past the highest number the file ever gave.
    TestDb::exec("INSERT INTO 帐户_B01 (indexID, 户名) VALUES (5, '新')");
    // The highest ID the file ever gave was 9, so the next ID is 10 even though only 7 remains.
    QCOMPARE(TestDb::stored("SELECT ID FROM 帐户_B01 WHERE 户名 = '新'").toLongLong(), 10);
    // A table without a key gets one, numbered in the file's order, and refused when given.
    QCOMPARE(serverRows("SELECT velmora_key, indexID FROM 帐户明细_B01 ORDER BY velmora_key"),
             QStringList({"1|2", "2|1"}));
    TestDb::exec("INSERT INTO 帐户明细_B01 (indexID) VALUES (3)");
    // The next new row gets key 3.
    QCOMPARE(TestDb::stored("SELECT velmora_key FROM 帐户明细_B01 WHERE indexID = 3").toLongLong(),
             3);
    // The two ID columns are identities BY DEFAULT, so a given value is accepted. velmora_key is
    // ALWAYS, so a given value is refused.
    QCOMPARE(serverRows("SELECT column_name || ':' || is_identity || ':' || "
                        "coalesce(identity_generation, '') FROM information_schema.columns "
                        "WHERE table_schema = 'accounts' AND is_identity = 'YES' "
                        "ORDER BY table_name, column_name"),
             QStringList({"ID:YES:BY DEFAULT", "ID:YES:BY DEFAULT", "velmora_key:YES:ALWAYS"}));
}

void ServerCopyTest::copy_picturesAndIndexes()
{
    REQUIRE_SERVER();
    copyFixture();
    QSqlQuery query(Connection::open(Connection::catalogueName()));
    QVERIFY(query.exec("SELECT \"F_Image\" FROM \"T_Menu\" WHERE \"F_Image\" IS NOT NULL"));
    int pictures = 0;
    while (query.next()) {
        // Each picture must come back byte for byte, including NUL and every high byte.
        QCOMPARE(query.value(0).toByteArray(), everyByte());
        ++pictures;
    }
    QCOMPARE(pictures, 2);
    // Primary-key indexes are left out. The descending order and the exact column spelling must
    // survive, and cutting the definition from ' USING' leaves two spaces after the index name.
    QCOMPARE(serverRows("SELECT schemaname || '.' || indexname || ' ' || "
                        "substring(indexdef from ' USING .*$') FROM pg_indexes "
                        "WHERE schemaname = 'accounts' AND indexname NOT LIKE '%pkey' "
                        "ORDER BY indexname"),
             QStringList({"accounts.ix_MoneyConfig_Bank  USING btree (\"F_BankCode\", "
                          "\"indexID\" DESC)",
                          "accounts.帐户明细_B01_indexID  USING btree (\"indexID\")"}));
}

void ServerCopyTest::copy_manyRowsKeepTheirOrder()
{
    REQUIRE_SERVER();
    // More rows than one batch holds, and a part batch at the end.
    m_fixture->writeAccounts(
        "CREATE TABLE T_Many (n INTEGER, t TEXT);\n"
        "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k "
        "WHERE n < 250) INSERT INTO T_Many SELECT 251 - n, 'r' || n FROM k;\n");
    m_fixture->connect();
    QCOMPARE(serverRows("SELECT count(*), min(n), max(n), "
                        "count(*) FILTER (WHERE velmora_key = 251 - n AND t = 'r' || velmora_key) "
                        "FROM T_Many"),
             QStringList{"250|1|250|250"});
}

void ServerCopyTest::copyLine_escapesWhatCopyReads_data()
{
    QTest::addColumn<QVariantList>("row");
    QTest::addColumn<QByteArray>("line");
    // A null becomes \N, an empty text becomes nothing between the tabs, and the text \N gets its
    // backslash doubled so that COPY does not read it as null.
    QTest::newRow("null, empty and the text \\N")
        << QVariantList{QVariant(), QString(""), QString("\\N")} << QByteArray("\\N\t\t\\\\N\n");
    // Tab, LF and CR become \t, \n and \r, and every backslash is doubled, including the trailing
    // one.
    QTest::newRow("tab, line ends and backslashes")
        << QVariantList{QString("a\tb\nc\r\nd\\e\\")} << QByteArray("a\\tb\\nc\\r\\nd\\\\e\\\\\n");
    // The 64-bit integer lies beyond what a double holds exactly and must be written digit for
    // digit. The decimal text stays as it is.
    QTest::newRow("yes/no, whole numbers, decimals")
        << QVariantList{true, false, qlonglong(-9007199254740993), QString("0.1000")}
        << QByteArray("t\tf\t-9007199254740993\t0.1000\n");
    // The bytes 5c 09 ff are written as \x hex behind a doubled backslash, since COPY's text form
    // reads backslash escapes first. Text outside the BMP is written as plain UTF-8.
    QTest::newRow("bytes as hex, Chinese and beyond the BMP as UTF-8")
        << QVariantList{QByteArray("\\\t\xff", 3), QString::fromUtf8("账📒")}
        << QByteArray("\\\\x5c09ff\t") + QString::fromUtf8("账📒").toUtf8() + "\n";
}

void ServerCopyTest::copyLine_escapesWhatCopyReads()
{
    QFETCH(QVariantList, row);
    QFETCH(QByteArray, line);
    QCOMPARE(ServerCopyIn::line(row), line);
}

void ServerCopyTest::copy_textArrivesAsTyped()
{
    REQUIRE_SERVER();
    // What COPY's text format reads as its own must arrive as the clerk typed it.
    m_fixture->writeAccounts(
        "CREATE TABLE T_Texts (n INTEGER PRIMARY KEY, t TEXT, b BLOB);\n"
        "INSERT INTO T_Texts VALUES (1, 'a' || char(9) || 'b', X'5C0A09');\n"
        "INSERT INTO T_Texts VALUES (2, 'l1' || char(10) || 'l2' || char(13) || char(10), X'');\n"
        "INSERT INTO T_Texts VALUES (3, 'C:\\new\\N\\', NULL);\n"
        "INSERT INTO T_Texts VALUES (4, '\\N', X'00');\n"
        "INSERT INTO T_Texts VALUES (5, '', NULL);\n"
        "INSERT INTO T_Texts VALUES (6, NULL, NULL);\n"
        "INSERT INTO T_Texts VALUES (7, '账📒', NULL);\n");
    m_fixture->connect();
    QSqlQuery query(Connection::open(Connection::accountsName()));
    QVERIFY(query.exec("SELECT t, b FROM \"T_Texts\" ORDER BY n"));
    const QList<QVariant> texts = {QString("a\tb"), QString("l1\nl2\r\n"), QString("C:\\new\\N\\"),
                                   QString("\\N"),  QString(""),           QVariant(),
                                   QString("账📒")};
    const QList<QVariant> bytes = {
        QByteArray("\\\n\t"), QByteArray(""), QVariant(), QByteArray(1, '\0'),
        QVariant(),           QVariant(),     QVariant()};
    for (int i = 0; i < texts.size(); ++i) {
        QVERIFY(query.next());
        // Null and empty are compared separately, because toString gives an empty string for both.
        QCOMPARE(query.value(0).isNull(), texts.at(i).isNull());
        QCOMPARE(query.value(0).toString(), texts.at(i).toString());
        QCOMPARE(query.value(1).isNull(), bytes.at(i).isNull());
        QCOMPARE(query.value(1).toByteArray(), bytes.at(i).toByteArray());
    }
    QVERIFY(!query.next());
}

void ServerCopyTest::copy_cancelledMidTableLeavesConnectionUsable()
{
    REQUIRE_SERVER();
    // A cancel comes from the progress report, in the middle of a table's rows: the connection
    // must leave its COPY for the rollback, and keep nothing.
    m_fixture->writeAccounts("CREATE TABLE T_Many (n INTEGER, t TEXT);\n"
                             "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k "
                             "WHERE n < 5000) INSERT INTO T_Many SELECT n, 'r' || n FROM k;\n");
    // A database of its own, apart from the Fixture's, which is dropped after the connection's
    // block ends.
    const QString database = TestServer::createDatabase();
    {
        ServerConnection connection(TestServer::settings(database), {});
        QSqlDatabase db = connection.database();
        ServerCopy copy(m_fixture->path("DATA/myDB.mdb"), {});
        struct Cancelled
        {
        };
        // Throws the first time a report names a table with rows already done, which lands partway
        // through that table's COPY.
        copy.setProgress([](const QString &table, qint64 done, qint64) {
            if (!table.isEmpty() && done > 0)
                throw Cancelled();
        });
        // The exception must pass out of run unchanged.
        QVERIFY_THROWS_EXCEPTION(Cancelled, copy.run(db));
        QSqlQuery query(db);
        // This query only succeeds if the connection left its COPY. A count of zero tables in both
        // schemas shows the rollback kept nothing.
        QVERIFY2(query.exec("SELECT count(*) FROM pg_catalog.pg_tables "
                            "WHERE schemaname IN ('accounts', 'catalogue')"),
                 qPrintable(query.lastError().text()));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 0);
    }
    TestServer::dropDatabase(database);
}

void ServerCopyTest::copy_statementsRewrittenAndTried()
{
    REQUIRE_SERVER();
    m_fixture->writeAccounts(Accounts);
    m_fixture->writeCatalogue(Catalogue);
    const QString database = TestServer::createDatabase();
    // This form of run takes the settings and makes its own connection, and it returns a summary.
    ServerCopy copy(m_fixture->path("DATA/myDB.mdb"), m_fixture->path("DATA/BankSQL.MDB"));
    QStringList progress;
    copy.setProgress([&progress](const QString &table, qint64 done, qint64 total) {
        progress << QStringLiteral("%1 %2/%3").arg(table).arg(done).arg(total);
    });
    const ServerCopySummary summary = copy.run(TestServer::settings(database), {});
    TestServer::dropDatabase(database);

    // Six tables: three from the accounts file and three from the catalogue. Nine rows: 3
    // accounts, 2 details and 1 money setting, plus 1 bank and 2 menu entries. No pictures were
    // written in this test.
    QCOMPARE(summary.tables.size(), 6);
    QCOMPARE(summary.totalRows(), 9);
    QCOMPARE(summary.pictures, 0);
    // Reports carry the total of all rows from the start. The last report has an empty table name
    // and shows 9/9.
    QCOMPARE(progress.first(), "T_MoneyConfig 0/9");
    QCOMPARE(progress.last(), " 9/9");
    // The statement naming a table that is not there has nothing to quote.
    QCOMPARE(summary.statementsRewritten.size(), 1);
    QCOMPARE(summary.statementsRewritten.at(0).entry, "北辰商业银行");
    // The doubled quotes around BC in the script were the file's escaping, so the stored statement
    // has single quotes, and the rewrite keeps them.
    QCOMPARE(summary.statementsRewritten.at(0).after,
             "SELECT \"银行编码\",\"银行名称\" FROM \"T_BankList\" WHERE \"所属\"='BC'");
    QCOMPARE(summary.statementsFailing.size(), 1);
    QCOMPARE(summary.statementsFailing.at(0).entry, "缺表银行");
    // The error of the failing statement names the missing table, in any case.
    QVERIFY2(summary.statementsFailing.at(0).error.contains("t_nosuchlist", Qt::CaseInsensitive),
             qPrintable(summary.statementsFailing.at(0).error));
    QVERIFY(summary.text().contains("缺表银行"));
}

// A crafted catalogue: its statements are tried only once the copy stands, as one statement that
// reads, and what is not is listed rather than run.
void ServerCopyTest::copy_statementsThatWriteListedNotRun()
{
    REQUIRE_SERVER();
    m_fixture->writeAccounts(Accounts);
    // Four entries: a delete, a select followed by a CREATE, a CTE that deletes, and a plain
    // select. Only the last one reads.
    m_fixture->writeCatalogue(
        QStringLiteral("CREATE TABLE T_Menu (F_TYPE INTEGER, F_BankName TEXT, F_BankSQL TEXT,"
                       " F_Image BLOB);\n"
                       "CREATE TABLE T_BankList (银行编码 TEXT, 银行名称 TEXT);\n"
                       "INSERT INTO T_BankList VALUES ('B03', '北辰');\n"
                       "INSERT INTO T_Menu VALUES (1, '删', 'DELETE FROM T_BankList', NULL);\n"
                       "INSERT INTO T_Menu VALUES (1, '建',"
                       " 'SELECT 1; CREATE TABLE catalogue.made (a int)', NULL);\n"
                       "INSERT INTO T_Menu VALUES (1, '改', 'WITH d AS (DELETE FROM T_BankList"
                       " RETURNING 1) SELECT * FROM d', NULL);\n"
                       "INSERT INTO T_Menu VALUES (1, '好', 'SELECT * FROM T_BankList', NULL);\n"));
    const QString database = TestServer::createDatabase();
    ServerCopy copy(m_fixture->path("DATA/myDB.mdb"), m_fixture->path("DATA/BankSQL.MDB"));
    const ServerCopySummary summary = copy.run(TestServer::settings(database), {});
    QStringList refused;
    // Each listed statement carries the refusal text. The entries are listed in T_Menu order, and
    // 好 is not among them.
    for (const ServerCopySummary::Statement &statement : summary.statementsFailing) {
        QVERIFY2(statement.error.contains(ReadOnlyStatement::refusalText()),
                 qPrintable(statement.error));
        refused << statement.entry;
    }
    QCOMPARE(refused, (QStringList{"删", "建", "改"}));
    {
        ServerConnection connection(TestServer::settings(database), {});
        QSqlQuery query(connection.database());
        // The bank row is still there and the table named made was never created, so none of the
        // refused statements ran.
        QVERIFY(query.exec("SELECT count(*) FROM catalogue.\"T_BankList\""));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QVERIFY(query.exec("SELECT count(*) FROM information_schema.tables WHERE table_name = "
                           "'made'"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 0);
    }
    TestServer::dropDatabase(database);
}

void ServerCopyTest::copy_refusesDatabaseWithTables()
{
    REQUIRE_SERVER();
    copyFixture();
    // A second copy into the database the Fixture has already filled must be refused, and the
    // refusal must name one of the tables already there.
    ServerCopy again(m_fixture->path("DATA/myDB.mdb"), m_fixture->path("DATA/BankSQL.MDB"));
    try {
        again.run(TestServer::settings(m_fixture->serverDatabase()), {});
        QFAIL("a second copy into the same database went through");
    } catch (const AppError &error) {
        QCOMPARE(error.kind(), AppError::Kind::Refused);
        QVERIFY2(error.text().contains("帐户_B01"), qPrintable(error.text()));
    }
    // What was there stays as it was.
    QCOMPARE(TestDb::stored("SELECT count(*) FROM 帐户_B01").toInt(), 3);
}

void ServerCopyTest::copy_failedRowLeavesNothing()
{
    REQUIRE_SERVER();
    m_fixture->writeAccounts(Accounts);
    // The catalogue gets an extra table whose second date cannot be read as one.
    m_fixture->writeCatalogue(QString::fromUtf8(Catalogue) +
                              "CREATE TABLE T_Dates (d DATETIME);\n"
                              "INSERT INTO T_Dates VALUES ('2020-01-01');\n"
                              "INSERT INTO T_Dates VALUES ('not a date');\n");
    const QString database = TestServer::createDatabase();
    const ServerSettings server = TestServer::settings(database);
    try {
        ServerCopy(m_fixture->path("DATA/myDB.mdb"), m_fixture->path("DATA/BankSQL.MDB"))
            .run(server, {});
        QFAIL("a date that is none was copied");
    } catch (const AppError &error) {
        // The error names both the table and the value that failed.
        QVERIFY2(error.text().contains("T_Dates") && error.text().contains("not a date"),
                 qPrintable(error.text()));
    }
    // Zero tables after the failure shows that everything, including tables finished before
    // T_Dates, was rolled back. ok shows the database can still be reached.
    const Connection::TestAnswer answer = Connection::test(server, {});
    TestServer::dropDatabase(database);
    QVERIFY2(answer.ok, qPrintable(answer.text + answer.detail));
    QCOMPARE(answer.tables, 0);
}

void ServerCopyTest::copy_rowRefusedLeavesNothing_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("inText");
    QTest::addColumn<QString>("inDetail");
    // The server keeps no NUL in text: refused with the row named, rather than cut short.
    QTest::newRow("text holding a NUL") << "CREATE TABLE T_Bad (t TEXT);\n"
                                           "INSERT INTO T_Bad VALUES ('fine');\n"
                                           "INSERT INTO T_Bad VALUES ('a' || char(0) || 'b');\n"
                                        << QStringList{"T_Bad", "第 2 行"} << QString();
    // Passes our own check and is refused by the server in the middle of the rows' stream.
    QTest::newRow("money past numeric(19,4)") << "CREATE TABLE T_Bad (m CURRENCY);\n"
                                                 "INSERT INTO T_Bad VALUES (1);\n"
                                                 "INSERT INTO T_Bad VALUES (1e20);\n"
                                              << QStringList{"T_Bad"} << "numeric";
}

void ServerCopyTest::copy_rowRefusedLeavesNothing()
{
    REQUIRE_SERVER();
    QFETCH(QString, script);
    QFETCH(QStringList, inText);
    QFETCH(QString, inDetail);
    // The bad table comes after the whole Accounts script, so it fails after other tables have
    // already been copied.
    m_fixture->writeAccounts(QString::fromUtf8(Accounts) + script);
    const QString database = TestServer::createDatabase();
    const ServerSettings server = TestServer::settings(database);
    try {
        ServerCopy(m_fixture->path("DATA/myDB.mdb"), {}).run(server, {});
        QFAIL("a row the server cannot hold was copied");
    } catch (const AppError &error) {
        // Every expected part must appear in the error's text, and inDetail must appear in its
        // detail, ignoring case.
        for (const QString &part : std::as_const(inText))
            QVERIFY2(error.text().contains(part), qPrintable(error.text()));
        QVERIFY2(error.detail().contains(inDetail, Qt::CaseInsensitive),
                 qPrintable(error.detail()));
    }
    // Zero tables shows that the refused row rolled back the whole copy.
    const Connection::TestAnswer answer = Connection::test(server, {});
    TestServer::dropDatabase(database);
    QCOMPARE(answer.tables, 0);
}

QTEST_GUILESS_MAIN(ServerCopyTest)
#include "tst_servercopy.moc"
