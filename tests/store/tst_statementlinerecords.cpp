#include "fixture.h"
#include "store/accounttablemodel.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/decimaltext.h"
#include "store/pendingrows.h"
#include "store/statementlinerecords.h"
#include "store/statements.h"
#include "store/tablenames.h"
#include "testdb.h"
#include "testtables.h"

#include <QTest>

namespace {
// Accounts 11, 12 and 14 have lines, interleaved; 13 has none. 金额 refuses -1000 and below,
// 户名 refuses '坏'. B02's lines have no key column of their own.
const char Accounts[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT CHECK (户名 <> '坏'), 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名) VALUES (11, '丁'), (12, '丙'), (13, '乙'), "
    "(14, '甲');\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "摘要 TEXT, 金额 CURRENCY CHECK (金额 > -1000), 余额 CURRENCY, 日期 DATETIME);\n"
    "CREATE INDEX \"ix_lines\" ON \"帐户明细_B01\" (indexID);\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 摘要, 金额, 余额) VALUES "
    "(11, '11a', 1000.5, 1000.5), (12, '12a', 7, 7), (11, '11b', -0.5, 1000), "
    "(14, '14a', 1, 1), (11, '11c', 2500, 3500), (12, '12b', 3, 10);\n"
    "CREATE TABLE \"帐户明细_B02\" (indexID INTEGER, 摘要 TEXT);\n"
    "INSERT INTO \"帐户明细_B02\" VALUES (5, 'x');\n";

StatementLineRecords lines(const QString &code = "B01")
{
    return StatementLineRecords(Connection::accountsName(), code);
}

QStringList storedLines(const QString &where = "1=1")
{
    return TestDb::rows("SELECT ID, indexID, 摘要, 金额 FROM \"帐户明细_B01\" WHERE " + where +
                        " ORDER BY ID");
}

// A sum as the pane shows it, whatever form the engine gives.
QString money(const QVariant &sum)
{
    return DecimalText::rounded(*DecimalText::fromValue(sum), 2);
}
} // namespace

class StatementLineRecordsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Fixture> m_fixture;

private slots:
    void init();
    void cleanup();

    void add_newLineOfTheAccountByItsKey();
    void delete_onlyTheAccountsLinesAllOrNone();
    void totals_countAndSumsPerAccount();
    void totals_moneyBeyondADoubleExact();
    void closing_lastLineByDateThenKey();
    void postTogether_refusedLineKeepsBothPending();
};

void StatementLineRecordsTest::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->writeAccounts(Accounts);
    m_fixture->connect();
    // The copy to a server takes no CHECK constraints along.
    if (Fixture::onServer()) {
        TestDb::exec("ALTER TABLE \"帐户_B01\" ADD CHECK (户名 <> '坏')");
        TestDb::exec("ALTER TABLE \"帐户明细_B01\" ADD CHECK (金额 > -1000)");
    }
}

void StatementLineRecordsTest::cleanup()
{
    m_fixture.reset();
}

void StatementLineRecordsTest::add_newLineOfTheAccountByItsKey()
{
    QCOMPARE(lines().addLine(13), 7);
    QCOMPARE(lines().addLine(11), 8);
    QCOMPARE(storedLines("ID > 6"), QStringList({"7|13|NULL|NULL", "8|11|NULL|NULL"}));

    // Without a key column of its own: the row key the engine gives it.
    const qint64 key = lines("B02").addLine(5);
    QCOMPARE(TestDb::rows(QString("SELECT indexID, 摘要 FROM \"帐户明细_B02\" WHERE %1 = %2")
                              .arg(TestTables::rowKey("帐户明细_B02"))
                              .arg(key)),
             QStringList{"5|NULL"});

    TestTables::failOn("INSERT", "帐户明细_B01");
    QVERIFY_THROWS_EXCEPTION(AppError, lines().addLine(11));
    QCOMPARE(storedLines().size(), 8);
}

void StatementLineRecordsTest::delete_onlyTheAccountsLinesAllOrNone()
{
    // Key 2 is account 12's line: it stays, as does a key no line has.
    lines().deleteLines({1, 2, 99, 5}, 11);
    QCOMPARE(storedLines(),
             QStringList({"2|12|12a|7", "3|11|11b|-0.5", "4|14|14a|1", "6|12|12b|3"}));

    TestTables::failOn("DELETE", "帐户明细_B01");
    QVERIFY_THROWS_EXCEPTION(AppError, lines().deleteLines({2, 6}, 12));
    QCOMPARE(storedLines("indexID = 12").size(), 2);
    // The connection goes on working after the failed transaction.
    QCOMPARE(lines().totals(12, {}).count, 2);
}

void StatementLineRecordsTest::totals_countAndSumsPerAccount()
{
    const StatementLineRecords::Totals eleven = lines().totals(11, {"金额", "余额"});
    QCOMPARE(eleven.count, 3);
    QCOMPARE(eleven.sums.size(), 2);
    QCOMPARE(money(eleven.sums.at(0)), "3500.00");
    QCOMPARE(money(eleven.sums.at(1)), "5500.50");

    const StatementLineRecords::Totals none = lines().totals(13, {"金额"});
    QCOMPARE(none.count, 0);
    QCOMPARE(money(none.sums.at(0)), "0.00");

    TestDb::exec("UPDATE \"帐户明细_B01\" SET 金额 = NULL WHERE indexID = 12");
    QCOMPARE(money(lines().totals(12, {"金额"}).sums.at(0)), "0.00");
}

void StatementLineRecordsTest::closing_lastLineByDateThenKey()
{
    const auto closing = [](qint64 account) {
        const QList<QVariant> values = lines().closing(account, {"余额", "摘要"});
        return values.at(0).isNull() ? QString("NULL")
                                     : money(values.at(0)) + "|" + values.at(1).toString();
    };
    // No dates at all: the last by key.
    QCOMPARE(closing(11), "3500.00|11c");
    QCOMPARE(closing(12), "10.00|12b");
    QCOMPARE(closing(13), "NULL");
    QVERIFY(lines().closing(11, {}).isEmpty());

    // A dated line is later than any without a date, whatever its key.
    TestDb::exec("UPDATE \"帐户明细_B01\" SET 日期 = '2024-03-01T00:00:00' WHERE ID = 1");
    QCOMPARE(closing(11), "1000.50|11a");
    // The latest date wins; on the same date, the later key.
    TestDb::exec("UPDATE \"帐户明细_B01\" SET 日期 = '2024-02-01T00:00:00' WHERE ID = 5");
    QCOMPARE(closing(11), "1000.50|11a");
    TestDb::exec("UPDATE \"帐户明细_B01\" SET 日期 = '2024-03-01T00:00:00' WHERE ID = 3");
    QCOMPARE(closing(11), "1000.00|11b");
}

void StatementLineRecordsTest::totals_moneyBeyondADoubleExact()
{
    if (!Fixture::onServer())
        QSKIP("SQLite keeps money as a double");
    TestDb::exec("UPDATE \"帐户明细_B01\" SET 金额 = 12345678901234.5678 WHERE ID = 1");
    TestDb::exec("UPDATE \"帐户明细_B01\" SET 金额 = 0.0001 WHERE ID = 3");
    TestDb::exec("UPDATE \"帐户明细_B01\" SET 金额 = 0 WHERE ID = 5");
    QCOMPARE(*DecimalText::fromValue(lines().totals(11, {"金额"}).sums.at(0)),
             "12345678901234.5679");
}

void StatementLineRecordsTest::postTogether_refusedLineKeepsBothPending()
{
    AccountTableModel accounts(Connection::accountsName());
    accounts.open(TableNames::accountTable("B01"));
    AccountTableModel lineModel(Connection::accountsName());
    lineModel.open(TableNames::statementLineTable("B01"), RowFilter{"indexID", 11});
    QCOMPARE(lineModel.recordCount(), 3);
    const auto edit = [](AccountTableModel &model, int row, const char *field, QVariant value) {
        QVERIFY(model.setData(model.index(row, model.fieldIndex(field)), value));
    };

    // The line refuses: neither row is stored, both stay pending.
    edit(accounts, 0, "户名", "新名");
    edit(lineModel, 1, "金额", -5000);
    QVERIFY_THROWS_EXCEPTION(AppError, PendingRows::postTogether({&accounts, &lineModel}));
    QVERIFY(accounts.hasPending());
    QVERIFY(lineModel.hasPending());
    QCOMPARE(TestDb::stored("SELECT 户名 FROM \"帐户_B01\" WHERE ID = 1").toString(), "丁");
    QCOMPARE(storedLines("ID = 3"), QStringList({"3|11|11b|-0.5"}));

    // Corrected, both go.
    edit(lineModel, 1, "金额", -50);
    PendingRows::postTogether({&accounts, &lineModel});
    QVERIFY(!accounts.hasPending());
    QVERIFY(!lineModel.hasPending());
    QCOMPARE(TestDb::stored("SELECT 户名 FROM \"帐户_B01\" WHERE ID = 1").toString(), "新名");
    QCOMPARE(storedLines("ID = 3"), QStringList({"3|11|11b|-50"}));

    // The account refuses after the line was written: the line is not kept either.
    edit(accounts, 0, "户名", "坏");
    edit(lineModel, 1, "金额", 9);
    QVERIFY_THROWS_EXCEPTION(AppError, PendingRows::postTogether({&lineModel, &accounts}));
    QCOMPARE(storedLines("ID = 3"), QStringList({"3|11|11b|-50"}));
    QVERIFY(lineModel.hasPending());
}

QTEST_GUILESS_MAIN(StatementLineRecordsTest)
#include "tst_statementlinerecords.moc"
