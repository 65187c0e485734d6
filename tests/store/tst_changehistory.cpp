/*
 * Tests the change history kept in the accounts database. Edits posted through AccountTableModel,
 * accounts created, copied or deleted through AccountRecords, and line changes through
 * StatementLineRecords each leave entries that HistoryReader returns. Schema gives bank B01 two
 * accounts with statement lines linked by indexID, and money rows for B01 and B02. summary
 * flattens entries into strings so whole lists can be compared. A change that fails must leave no
 * entry at all.
 */
#include "fixture.h"
#include "store/accountrecords.h"
#include "store/accounttablemodel.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/historyreader.h"
#include "store/historystore.h"
#include "store/statementlinerecords.h"
#include "testdb.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// Account 1 has three lines, one of them with a NULL 摘要, and one B01 money row. The B02 money row
// and account 2's line must not appear in account 1's delete history.
const char Schema[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 余额 CURRENCY, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名, 余额, 备注) VALUES (1, '张三', 10.5, 'a'), "
    "(2, '李四', 20, 'b');\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "摘要 TEXT, 金额 CURRENCY);\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 摘要, 金额) VALUES (1, '一', 1.25), (2, '旁', 9), "
    "(1, 'it''s', 2), (1, NULL, 3);\n"
    "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, F_BankCode TEXT, "
    "indexID INTEGER, 月费 CURRENCY);\n"
    "INSERT INTO T_MoneyConfig (F_BankCode, indexID, 月费) VALUES ('B01', 1, 12), "
    "('B02', 1, 99);\n";
const QString Bank = QStringLiteral("B01");

// A new reader on the accounts connection for each query.
HistoryReader reader()
{
    return HistoryReader(Connection::accountsName());
}

// "table action field old→new" of each row, newest first.
QStringList summary(const QList<HistoryEntry> &entries)
{
    QStringList lines;
    for (const HistoryEntry &entry : entries) {
        QString line = entry.table + QLatin1Char(' ') + entry.action;
        // Inserts and deletes carry no field, so they read as just "table action".
        if (!entry.field.isEmpty())
            line += QLatin1Char(' ') + entry.field + QLatin1Char(' ') + entry.oldValue.toString() +
                    QStringLiteral("→") + entry.newValue.toString();
        lines << line;
    }
    return lines;
}
} // namespace

class ChangeHistoryTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Fixture> m_fixture;

private slots:
    void init();
    void cleanup();
    void edit_oneRowPerChangedFieldWithWhoAndWhen();
    void refusedChange_leavesNoHistory();
    void newCopyDelete_recordedWithTheAccount();
    void deletedRows_heldWhole();
    void search_byDatesAndPersonAndEvents();
    void fileEvent_addedWithoutAConnection();
};

void ChangeHistoryTest::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->writeAccounts(Schema);
    m_fixture->connect();
}

void ChangeHistoryTest::cleanup()
{
    m_fixture.reset();
}

void ChangeHistoryTest::edit_oneRowPerChangedFieldWithWhoAndWhen()
{
    AccountTableModel model(Connection::accountsName());
    model.open(QStringLiteral("帐户_B01"));
    // One second early, so a stored time in the same second still passes the >= check below.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    QVERIFY(model.setData(model.index(0, model.fieldIndex("户名")), "王五"));
    // "10.50" is the money already stored, 10.5, so it leaves no entry.
    QVERIFY(model.setData(model.index(0, model.fieldIndex("余额")), "10.50")); // the same money
    // Clearing 备注 is recorded with a null new value, checked below as entries.first().
    QVERIFY(model.setData(model.index(0, model.fieldIndex("备注")), QVariant()));
    model.post();

    const QList<HistoryEntry> entries = reader().account(Bank, 1);
    QCOMPARE(summary(entries),
             QStringList({"帐户_B01 update 备注 a→", "帐户_B01 update 户名 张三→王五"}));
    const HistoryEntry &entry = entries.last();
    QCOMPARE(entry.bank, Bank);
    QCOMPARE(entry.key.toLongLong(), 1);
    QCOMPARE(entry.account.toLongLong(), 1);
    QVERIFY(entries.first().newValue.isNull());
    QVERIFY2(entry.who.contains(QLatin1Char('@')), qPrintable(entry.who));
    const QDateTime time = QDateTime::fromString(entry.time, Qt::ISODateWithMs);
    // The time must be ISO text with milliseconds, in UTC, and no earlier than before.
    QVERIFY2(time.isValid() && time.timeSpec() == Qt::UTC && time >= before,
             qPrintable(entry.time));
    QVERIFY(reader().account(Bank, 2).isEmpty());
}

void ChangeHistoryTest::refusedChange_leavesNoHistory()
{
    AccountTableModel model(Connection::accountsName());
    model.open(QStringLiteral("帐户_B01"));
    QCOMPARE(model.text(0, "户名"), QStringLiteral("张三"));
    // Changing the row behind the model makes the post below fail.
    TestDb::exec("UPDATE \"帐户_B01\" SET 户名 = '别人' WHERE ID = 1");
    QVERIFY(model.setData(model.index(0, model.fieldIndex("户名")), "我"));
    QVERIFY_THROWS_EXCEPTION(AppError, model.post());
    // Account 99 does not exist, so the whole delete fails; account 42 makes the copy fail too.
    QVERIFY_THROWS_EXCEPTION(
        AppError, AccountRecords(Connection::accountsName(), Bank).deleteAccounts({1, 99}));
    QVERIFY_THROWS_EXCEPTION(AppError,
                             AccountRecords(Connection::accountsName(), Bank).copyAccount(42));
    QVERIFY(reader().all().isEmpty());
    // The failed delete removed none of the four lines.
    QCOMPARE(TestDb::stored("SELECT count(*) FROM \"帐户明细_B01\"").toInt(), 4);
}

void ChangeHistoryTest::newCopyDelete_recordedWithTheAccount()
{
    AccountRecords records(Connection::accountsName(), Bank);
    const AccountRecords::Added added = records.createAccount();
    const AccountRecords::Added copy = records.copyAccount(1);
    QCOMPARE(summary(reader().account(Bank, added.number)), QStringList{"帐户_B01 insert"});
    const QList<HistoryEntry> copied = reader().account(Bank, copy.number);
    QCOMPARE(copied.size(), 1);
    // The copy's entry is keyed by the new row, and its text names account 1 and the three lines
    // copied.
    QCOMPARE(copied.first().key.toLongLong(), copy.rowid);
    QVERIFY2(copied.first().newValue.toString().contains(QStringLiteral("1")) &&
                 copied.first().newValue.toString().contains(QStringLiteral("3 条")),
             qPrintable(copied.first().newValue.toString()));

    StatementLineRecords lines(Connection::accountsName(), Bank);
    const qint64 line = lines.addLine(copy.number);
    lines.deleteLines({line}, copy.number);
    records.deleteAccount(copy.rowid);
    // Newest first: the deleteAccount entries (three lines, the money row, the account), then the
    // added line's delete and insert, then the copy's insert.
    QStringList expected{"帐户明细_B01 delete",  "帐户明细_B01 delete", "帐户明细_B01 delete",
                         "T_MoneyConfig delete", "帐户_B01 delete",     "帐户明细_B01 delete",
                         "帐户明细_B01 insert",  "帐户_B01 insert"};
    QCOMPARE(summary(reader().account(Bank, copy.number)), expected);
    // Oldest first, every bank, as the command line prints it.
    QCOMPARE(reader().all().size(), 9);
    // all() runs oldest first, so the created account comes first.
    QCOMPARE(reader().all().first().account.toLongLong(), added.number);
    QCOMPARE(reader().all(QStringLiteral("B02")).size(), 0);
}

void ChangeHistoryTest::deletedRows_heldWhole()
{
    AccountRecords(Connection::accountsName(), Bank).deleteAccount(1);
    QMap<QString, QList<QJsonObject>> rows;
    for (const HistoryEntry &entry : reader().account(Bank, 1)) {
        QCOMPARE(entry.action, QStringLiteral("delete"));
        const QJsonDocument json = QJsonDocument::fromJson(entry.oldValue.toString().toUtf8());
        QVERIFY2(json.isObject(), qPrintable(entry.oldValue.toString()));
        rows[entry.table] << json.object();
    }
    QCOMPARE(rows.value("帐户_B01").size(), 1);
    const QJsonObject account = rows.value("帐户_B01").first();
    QCOMPARE(account.value("户名").toString(), QStringLiteral("张三"));
    QCOMPARE(account.value("余额").toVariant().toDouble(), 10.5);
    QCOMPARE(rows.value("T_MoneyConfig").size(), 1);
    QCOMPARE(rows.value("T_MoneyConfig").first().value("月费").toVariant().toDouble(), 12.0);
    QCOMPARE(rows.value("帐户明细_B01").size(), 3);
    QStringList summaries;
    for (const QJsonObject &line : rows.value("帐户明细_B01")) {
        QCOMPARE(line.value("indexID").toInt(), 1);
        summaries << (line.value("摘要").isNull() ? QStringLiteral("NULL")
                                                  : line.value("摘要").toString());
    }
    summaries.sort();
    QCOMPARE(summaries, QStringList({"NULL", "it's", "一"}));
}

void ChangeHistoryTest::search_byDatesAndPersonAndEvents()
{
    AccountRecords records(Connection::accountsName(), Bank);
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-1);
    records.createAccount();
    // An event not tied to any account; countSince counts it with the account insert.
    reader().appendEvent(QStringLiteral("restore"), QStringLiteral("恢复 2026-01-01"));
    QCOMPARE(reader().countSince(start), 2);
    QCOMPARE(reader().countSince(start.addDays(1)), 0);
    const QString who = reader().all().first().who;
    // Two leading characters of who match both entries.
    QCOMPARE(reader().search({}, start, start.addDays(1), who.left(2), 100).size(), 2);
    // The bank filter leaves out the event, which has no bank.
    QCOMPARE(reader().search(Bank, start, {}, {}, 100).size(), 1);
    QCOMPARE(reader().search({}, {}, start, {}, 100).size(), 0);
    // "%" is matched as plain text, so it finds nothing.
    QCOMPARE(reader().search({}, {}, {}, QStringLiteral("%"), 100).size(), 0);
    // A limit of 1 keeps only the newest entry, the restore event.
    const QList<HistoryEntry> newest = reader().search({}, {}, {}, {}, 1);
    QCOMPARE(newest.size(), 1);
    QCOMPARE(newest.first().action, QStringLiteral("restore"));
    // Only B01 is listed; the event adds no bank.
    QCOMPARE(reader().banks(), QStringList{Bank});
}

void ChangeHistoryTest::fileEvent_addedWithoutAConnection()
{
    if (Fixture::onServer())
        QSKIP("an import or a restore replaces the local files only");
    // Written straight to the local data directory, without a connection, yet read back through
    // the reader.
    HistoryStore::appendToFile(m_fixture->path("DATA"), QStringLiteral("import"),
                               QStringLiteral("导入 C:/旧"));
    const QList<HistoryEntry> entries = reader().all();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().action, QStringLiteral("import"));
    QCOMPARE(entries.first().newValue.toString(), QStringLiteral("导入 C:/旧"));
}

QTEST_GUILESS_MAIN(ChangeHistoryTest)
#include "tst_changehistory.moc"
