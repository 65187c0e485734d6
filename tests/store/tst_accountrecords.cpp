/*
 * Tests AccountRecords against per-bank account tables, per-bank statement-line tables and a
 * shared money table keyed by bank code and account number. Each test gets a fresh database from
 * init. It calls createAccount, copyAccount, deleteAccount or statementLineCount on a records
 * object for one bank code. It then checks the result with direct TestDb queries or with
 * whole-database snapshots taken before and after. The failure test runs an arranged fault or
 * state first and takes its snapshot afterwards, so the comparison covers only what the operation
 * itself did.
 */
#include "fixture.h"
#include "store/accountrecords.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "testdb.h"
#include "testtables.h"

#include <QMap>
#include <QTest>
#include <functional>

namespace {
// B01 numbers its accounts itself (ID column), 1 to 10, with OLDINDEXID before indexID. B02 has
// no ID: the table numbers its accounts. Both banks hold accounts 3 and 5. B03 numbers nothing.
const char Schema[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, OLDINDEXID INTEGER, "
    "indexID INTEGER, 户名 TEXT, 余额 CURRENCY, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (OLDINDEXID, indexID, 户名, 余额, 备注) WITH RECURSIVE n(x) AS "
    "(SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 10) "
    "SELECT 100 + x, x, '户' || x, x * 1.5, 'r' || x FROM n;\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "摘要 TEXT, 金额 CURRENCY);\n"
    "CREATE INDEX ix_lines_b01 ON \"帐户明细_B01\" (indexID);\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 摘要, 金额) VALUES (3, 'a', 1), (5, 'd', 4), "
    "(3, 'b', 2), (4, 'e', 5), (3, 'c', 3);\n"
    "CREATE TABLE \"帐户_B02\" (indexID INTEGER PRIMARY KEY AUTOINCREMENT, 户名 TEXT, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B02\" (户名, 备注) VALUES ('甲', 'x'), ('乙', 'y'), ('丙', 'z'), "
    "('丁', ''), ('戊', 'w');\n"
    "CREATE TABLE \"帐户明细_B02\" (indexID INTEGER, 摘要 TEXT);\n"
    "INSERT INTO \"帐户明细_B02\" VALUES (3, 'B02-3'), (5, 'B02-5a'), (5, 'B02-5b');\n"
    "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, F_BankCode TEXT, "
    "indexID INTEGER, 月费 CURRENCY DEFAULT 2.5);\n"
    "INSERT INTO T_MoneyConfig (F_BankCode, indexID, 月费) VALUES ('B01', 3, 12), "
    "('B01', 5, 1), ('B02', 3, 99), ('B02', 5, 7), ('B02', 4, 44);\n"
    "CREATE TABLE \"帐户_B03\" (indexID INTEGER, 备注 TEXT);\n";

// Gives every table's rows as one map from table name to row list, so two calls compare the whole
// database at once, including sqlite_sequence where present.
QMap<QString, QStringList> snapshot()
{
    return TestTables::snapshot();
}

QString rowKey(const QString &table)
{
    return TestTables::rowKey(table);
}

// Arranges a fault or a state before an operation runs.
using Setup = std::function<void()>;

// The statement runs only when the test function calls the Setup, because a _data function runs
// before init has built the database that each data row uses.
Setup sql(const QString &statement)
{
    return [statement] { TestDb::exec(statement); };
}

// The rows that use this expect "boom" somewhere in the error's text or detail.
Setup fail(const QString &event, const QString &table)
{
    return [=] { TestTables::failOn(event, table); };
}

// Builds a new records object on the accounts connection for one bank code on every call, so no
// state carries from one operation to the next.
AccountRecords records(const QString &code)
{
    return AccountRecords(Connection::accountsName(), code);
}
} // namespace

// Lets QTest::addColumn and QFETCH carry a Setup through QVariant.
Q_DECLARE_METATYPE(Setup)

class AccountRecordsTest : public QObject
{
    Q_OBJECT

private:
    // Owns the database for one test; cleanup releases it.
    std::unique_ptr<Fixture> m_fixture;

private slots:
    void init();
    void cleanup();

    void create_numbersAfterLargestWholeNumber_data();
    void create_numbersAfterLargestWholeNumber();
    void create_tableNumbersWithoutIdColumn();
    void copy_firstFormCarriesLinesAndOwnMoneyRow();
    void copy_withoutLinesOrOwnMoneyCopiesOnlyTheRow();
    void copy_secondFormTakesTheTablesNumber();
    void delete_removesRowLinesAndOwnMoneyRow();
    void delete_rowWithoutNumberRemovesOnlyTheRow();
    void lineCount_countsTheRowsAccountsWithTheListsKeyOrItsOwn();
    void failures_leaveEveryTableUnchanged_data();
    void failures_leaveEveryTableUnchanged();
};

// Runs before every test and every data row, so each one starts from the schema's rows; the schema
// is written before the connection opens.
void AccountRecordsTest::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->writeAccounts(Schema);
    m_fixture->connect();
}

void AccountRecordsTest::cleanup()
{
    m_fixture.reset();
}

// Each row changes B01 before createAccount and expects one past the largest whole-number indexID.
// For example, renumbering account 2 to 40 gives 41, and an emptied table gives 1.
void AccountRecordsTest::create_numbersAfterLargestWholeNumber_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<qint64>("number");

    // The empty setup is skipped by the isEmpty check below, so this row runs on the schema as
    // written.
    QTest::newRow("numbers 1 to 10") << QString() << qint64(11);
    QTest::newRow("NULL number passed over")
        << "INSERT INTO \"帐户_B01\" (indexID, 备注) VALUES (NULL, 'null')" << qint64(11);
    // A server's whole-number column holds no text.
    if (!Fixture::onServer())
        QTest::newRow("blank and text numbers passed over")
            << "INSERT INTO \"帐户_B01\" (indexID, 备注) VALUES ('', 'blank'), ('x', 'text')"
            << qint64(11);
    QTest::newRow("largest not last")
        << "UPDATE \"帐户_B01\" SET indexID = 40 WHERE indexID = 2" << qint64(41);
    QTest::newRow("empty table") << "DELETE FROM \"帐户_B01\"" << qint64(1);
}

void AccountRecordsTest::create_numbersAfterLargestWholeNumber()
{
    QFETCH(QString, setup);
    QFETCH(qint64, number);
    if (!setup.isEmpty())
        TestDb::exec(setup);

    // The new account is expected to have an empty name (NULL) and an empty 备注, and the row found
    // by its rowid must carry the number.
    const AccountRecords::Added added = records("B01").createAccount();
    QCOMPARE(added.number, number);
    QCOMPARE(TestDb::rows(QString("SELECT indexID, 户名, 备注 FROM \"帐户_B01\" WHERE %1=%2")
                              .arg(rowKey("帐户_B01"))
                              .arg(added.rowid)),
             QStringList{QString::number(number) + "|NULL|"});
    // A money row for B01 is created with the column's default fee, 2.5.
    QCOMPARE(
        TestDb::rows(
            QString("SELECT F_BankCode, 月费 FROM T_MoneyConfig WHERE indexID=%1").arg(number)),
        QStringList{"B01|2.5"});
}

// B02 has no ID column, so the table's own AUTOINCREMENT on indexID numbers the row: after five
// rows both the rowid and the number are 6.
void AccountRecordsTest::create_tableNumbersWithoutIdColumn()
{
    const AccountRecords::Added added = records("B02").createAccount();
    QCOMPARE(added.rowid, 6);
    QCOMPARE(added.number, 6);
    QCOMPARE(TestDb::rows("SELECT indexID, 备注 FROM \"帐户_B02\" WHERE indexID=6"),
             QStringList{"6|"});
    QCOMPARE(TestDb::rows("SELECT F_BankCode FROM T_MoneyConfig WHERE indexID=6"),
             QStringList{"B02"});
}

// Copying B01 account 3 gives number 11 and row ID 11. Its three lines a, b and c are copied in
// their order, and its money row is copied with B01's fee of 12, not B02's 99.
void AccountRecordsTest::copy_firstFormCarriesLinesAndOwnMoneyRow()
{
    const auto before = snapshot();
    const AccountRecords::Added added = records("B01").copyAccount(3);
    QCOMPARE(added.number, 11);
    QCOMPARE(added.rowid, 11);

    // OLDINDEXID keeps its value; only indexID takes the new number.
    QCOMPARE(TestDb::rows("SELECT ID, OLDINDEXID, indexID, 户名, 余额, 备注 FROM \"帐户_B01\" "
                          "WHERE indexID IN (3, 11) ORDER BY ID"),
             QStringList({"3|103|3|户3|4.5|r3", "11|103|11|户3|4.5|r3"}));
    QCOMPARE(TestDb::rows("SELECT indexID, 摘要, 金额 FROM \"帐户明细_B01\" WHERE indexID=11 "
                          "ORDER BY ID"),
             QStringList({"11|a|1", "11|b|2", "11|c|3"}));
    // The source lines keep their IDs 1, 3 and 5: a copy adds lines and does not move the source's
    // lines.
    QCOMPARE(TestDb::rows("SELECT ID FROM \"帐户明细_B01\" WHERE indexID=3 ORDER BY ID"),
             QStringList({"1", "3", "5"}));
    QCOMPARE(TestDb::rows("SELECT F_BankCode, 月费 FROM T_MoneyConfig WHERE indexID=11"),
             QStringList{"B01|12"});

    // Nothing else moved: every other bank's rows and the source account stay as they were.
    auto after = snapshot();
    // The copy added one account row, three lines and one money row, each expected last in its
    // table's snapshot. sqlite_sequence is left out because the AUTOINCREMENT counters moved.
    after["帐户_B01"].removeLast();
    for (int i = 0; i < 3; ++i)
        after["帐户明细_B01"].removeLast();
    after["T_MoneyConfig"].removeLast();
    after.remove("sqlite_sequence");
    auto expected = before;
    expected.remove("sqlite_sequence");
    QCOMPARE(after, expected);
}

void AccountRecordsTest::copy_withoutLinesOrOwnMoneyCopiesOnlyTheRow()
{
    // Account 4 has one line but its money row belongs to B02; account 7 has neither.
    QCOMPARE(records("B01").copyAccount(4).number, 11);
    // The second copy takes 12 because the first copy's 11 is now the largest number.
    QCOMPARE(records("B01").copyAccount(7).number, 12);
    QCOMPARE(TestDb::rows("SELECT indexID, 摘要 FROM \"帐户明细_B01\" WHERE indexID > 10"),
             QStringList{"11|e"});
    // Only B02's row for account 4 is found: neither copy creates a money row, because B01 holds
    // none for 4 or 7.
    QCOMPARE(
        TestDb::rows(
            "SELECT F_BankCode, indexID, 月费 FROM T_MoneyConfig WHERE indexID IN (4, 11, 12)"),
        QStringList{"B02|4|44"});
    QCOMPARE(TestDb::rows("SELECT indexID, 户名 FROM \"帐户_B01\" WHERE indexID > 10 ORDER BY ID"),
             QStringList({"11|户4", "12|户7"}));
}

void AccountRecordsTest::copy_secondFormTakesTheTablesNumber()
{
    TestDb::exec("DELETE FROM \"帐户_B02\" WHERE indexID = 4"); // the table's number, not MAX + 1
    // Copying account 5 gives 6 for both the number and the row. Its two lines and its fee of 7
    // are carried over, and the source's two lines remain.
    const AccountRecords::Added added = records("B02").copyAccount(5);
    QCOMPARE(added.number, 6);
    QCOMPARE(added.rowid, 6);
    QCOMPARE(TestDb::rows("SELECT indexID, 户名, 备注 FROM \"帐户_B02\" WHERE indexID=6"),
             QStringList{"6|戊|w"});
    QCOMPARE(TestDb::rows("SELECT 摘要 FROM \"帐户明细_B02\" WHERE indexID=6 ORDER BY " +
                          rowKey("帐户明细_B02")),
             QStringList({"B02-5a", "B02-5b"}));
    QCOMPARE(TestDb::rows("SELECT F_BankCode, 月费 FROM T_MoneyConfig WHERE indexID=6"),
             QStringList{"B02|7"});
    QCOMPARE(TestDb::rows("SELECT count(*) FROM \"帐户明细_B02\" WHERE indexID=5"),
             QStringList{"2"});
}

void AccountRecordsTest::delete_removesRowLinesAndOwnMoneyRow()
{
    // The account row, its line d and B01's money row for 5 go. B02's money row and lines for
    // account 5 stay, so the delete touches only the given bank.
    records("B01").deleteAccount(5); // row key 5 holds account 5
    QCOMPARE(TestDb::rows("SELECT count(*) FROM \"帐户_B01\""), QStringList{"9"});
    QCOMPARE(TestDb::rows("SELECT count(*) FROM \"帐户_B01\" WHERE indexID=5"), QStringList{"0"});
    QCOMPARE(TestDb::rows("SELECT indexID FROM \"帐户明细_B01\" ORDER BY ID"),
             QStringList({"3", "3", "4", "3"}));
    QCOMPARE(TestDb::rows("SELECT F_BankCode, indexID FROM T_MoneyConfig ORDER BY ID"),
             QStringList({"B01|3", "B02|3", "B02|5", "B02|4"}));
    QCOMPARE(TestDb::rows("SELECT count(*) FROM \"帐户明细_B02\" WHERE indexID=5"),
             QStringList{"2"});
}

void AccountRecordsTest::delete_rowWithoutNumberRemovesOnlyTheRow()
{
    // A row with a NULL number takes row key 11, and a line with a NULL number is added that no
    // account matches.
    TestDb::exec("INSERT INTO \"帐户_B01\" (indexID, 备注) VALUES (NULL, '')");
    TestDb::exec("INSERT INTO \"帐户明细_B01\" (indexID, 摘要) VALUES (NULL, 'loose')");
    const auto before = snapshot();
    // Only the account row is expected to go: the NULL-numbered line is not treated as belonging
    // to it.
    records("B01").deleteAccount(11);
    auto expected = before;
    expected["帐户_B01"].removeLast();
    QCOMPARE(snapshot(), expected);
}

// The delete's question counts the lines; given the list's row key it asks the server once.
void AccountRecordsTest::lineCount_countsTheRowsAccountsWithTheListsKeyOrItsOwn()
{
    // Both the empty key and the table's row key must give the same counts. For B01, accounts 3, 4
    // and 5 have three lines, one and one, so the total is 5. Account 6 has none, and an empty
    // list counts nothing.
    for (const QString &key : {QString(), rowKey("帐户_B01")}) {
        QCOMPARE(records("B01").statementLineCount({3, 4, 5, 6}, key), qint64(5));
        QCOMPARE(records("B01").statementLineCount({6}, key), qint64(0));
        QCOMPARE(records("B01").statementLineCount({}, key), qint64(0));
    }
    // For B02, account 3 has one line and account 5 has two, so the total is 3.
    for (const QString &key : {QString(), rowKey("帐户_B02")})
        QCOMPARE(records("B02").statementLineCount({3, 5}, key), qint64(3));
}

// Each row names a Setup, a bank, an operation and text that the error must contain. largestNumber
// and tablesLargestNumber put the next number past 2147483647. B03 has no column that numbers
// accounts. "number held twice" gives accounts 3 and 4 both the number 3.
void AccountRecordsTest::failures_leaveEveryTableUnchanged_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("operation"); // new, copy <number>, delete <row key>
    QTest::addColumn<QString>("message");

    const Setup nothing = [] {};
    const Setup largestNumber =
        sql("UPDATE \"帐户_B01\" SET indexID = 2147483647 WHERE indexID = 10");
    const Setup tablesLargestNumber = [] { TestTables::setLastNumber("帐户_B02", 2147483647); };
    QTest::newRow("new, money row refused") << fail("INSERT", "T_MoneyConfig") << "B01"
                                            << "new"
                                            << "boom";
    QTest::newRow("new, table gives no number") << nothing << "B03"
                                                << "new"
                                                << "没有给新用户编号";
    QTest::newRow("new, number past 2147483647") << largestNumber << "B01"
                                                 << "new"
                                                 << "2147483647";
    QTest::newRow("new, table's number past 2147483647") << tablesLargestNumber << "B02"
                                                         << "new"
                                                         << "2147483647";
    QTest::newRow("copy, statement lines refused") << fail("INSERT", "帐户明细_B01") << "B01"
                                                   << "copy 3"
                                                   << "boom";
    QTest::newRow("copy, money row refused") << fail("INSERT", "T_MoneyConfig") << "B01"
                                             << "copy 3"
                                             << "boom";
    QTest::newRow("copy, number past 2147483647") << largestNumber << "B01"
                                                  << "copy 3"
                                                  << "2147483647";
    QTest::newRow("copy, table's number past 2147483647") << tablesLargestNumber << "B02"
                                                          << "copy 3"
                                                          << "2147483647";
    QTest::newRow("copy, no such account") << nothing << "B01"
                                           << "copy 99"
                                           << "99";
    QTest::newRow("copy, number held twice")
        << sql("UPDATE \"帐户_B01\" SET indexID = 3 WHERE indexID = 4") << "B01"
        << "copy 3"
        << "不止一个";
    QTest::newRow("delete, statement lines refused") << fail("DELETE", "帐户明细_B01") << "B01"
                                                     << "delete 3"
                                                     << "boom";
    QTest::newRow("delete, money row refused") << fail("DELETE", "T_MoneyConfig") << "B01"
                                               << "delete 3"
                                               << "boom";
    QTest::newRow("delete, row gone") << nothing << "B01"
                                      << "delete 99"
                                      << "不在表中";
}

// The Setup runs before the snapshot, so the snapshot holds the arranged state. The operation must
// throw an AppError whose text or detail holds the message. Every table, sqlite_sequence included,
// must then match the snapshot. If nothing is thrown, error stays empty and the check fails.
void AccountRecordsTest::failures_leaveEveryTableUnchanged()
{
    QFETCH(Setup, setup);
    QFETCH(QString, code);
    QFETCH(QString, operation);
    QFETCH(QString, message);
    setup();
    const auto before = snapshot();

    AccountRecords target = records(code);
    // "new" is one word; for "copy 99" or "delete 3", the last word is parsed as the account
    // number or row key.
    const QStringList words = operation.split(' ');
    QString error;
    try {
        if (words.first() == "new")
            target.createAccount();
        else if (words.first() == "copy")
            target.copyAccount(words.last().toLongLong());
        else
            target.deleteAccount(words.last().toLongLong());
    } catch (const AppError &e) {
        error = e.text() + QLatin1Char('\n') + e.detail(); // the table's reason is detail
    }
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(snapshot(), before);
}

// Builds a main with a QCoreApplication, so the tests run without a GUI.
QTEST_GUILESS_MAIN(AccountRecordsTest)
#include "tst_accountrecords.moc"
