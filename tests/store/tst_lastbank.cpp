/*
 * Tests LastBank's record of the last bank used. remember() overwrites what read() returns. On
 * local files the record lives in the catalogue's T_LastBank. On a server each clerk keeps their
 * own record in their settings folder, and the shared table is left as it was. Before each test,
 * init points the clerk's settings folder at a folder inside a temporary directory, and
 * becomeClerk moves it to another clerk mid-test. Each test writes a catalogue with the T_LastBank
 * schema and connects before it calls LastBank.
 */
#include "fixture.h"
#include "store/lastbank.h"
#include "testdb.h"
#include "testschema.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The last bank used: the catalogue's T_LastBank on the local files; on a server, where the
// clerks share that table, each clerk's own in their settings folder.
class LastBankTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void remember_overwritesWhatReadReturns();
    void files_keepItInTheTable();
    void server_keepsEachClerksOwn();

private:
    // A clerk of their own: the user's settings folder lives in a folder of this test.
    void becomeClerk(const QString &name);
    QString lastBankRows() const;

    // Lives as long as the test object, so a clerk's folder written earlier is still there when
    // becomeClerk switches back to that clerk; each clerk gets a subfolder of their own name.
    QTemporaryDir m_homes;
};

void LastBankTest::init()
{
    becomeClerk(QStringLiteral("first"));
}

void LastBankTest::becomeClerk(const QString &name)
{
    // XDG_CONFIG_HOME decides where the user's settings folder resolves, so changing it between
    // calls makes LastBank see a different clerk without restarting.
    qputenv("XDG_CONFIG_HOME", (m_homes.path() + QLatin1Char('/') + name).toLocal8Bit());
}

QString LastBankTest::lastBankRows() const
{
    // Values within a row are joined by '|' and rows by ';', so the single row 乙, B02 reads
    // "乙|B02".
    return TestDb::rows(QStringLiteral("SELECT F_BankName, F_BankCode FROM T_LastBank"),
                        Connection::catalogueName())
        .join(QLatin1Char(';'));
}

void LastBankTest::remember_overwritesWhatReadReturns()
{
    Fixture fixture;
    fixture.writeCatalogue(TestSchema::LastBank);
    fixture.connect();
    QVERIFY(!LastBank::read());
    // The apostrophe and the non-ASCII name check that the value is written and read back exactly
    // as given.
    LastBank::remember(QStringLiteral("O'Brien 银行"), QStringLiteral("B01"));
    std::optional<Bank> bank = LastBank::read();
    QVERIFY(bank);
    QCOMPARE(bank->name, QStringLiteral("O'Brien 银行"));
    QCOMPARE(bank->code, QStringLiteral("B01"));
    LastBank::remember(QStringLiteral("乙"), QStringLiteral("B02"));
    bank = LastBank::read();
    QCOMPARE(bank->name, QStringLiteral("乙"));
    QCOMPARE(bank->code, QStringLiteral("B02"));
}

void LastBankTest::files_keepItInTheTable()
{
    if (Fixture::onServer())
        QSKIP("the files' table: run as store_tst_lastbank");
    Fixture fixture;
    fixture.writeCatalogue(QString::fromUtf8(TestSchema::LastBank) +
                           "INSERT INTO T_LastBank VALUES ('甲', 'A01');\n");
    fixture.connect();
    QCOMPARE(LastBank::read()->name, QStringLiteral("甲"));
    LastBank::remember(QStringLiteral("乙"), QStringLiteral("B02"));
    QCOMPARE(lastBankRows(), QStringLiteral("乙|B02"));
    QVERIFY(!QFileInfo::exists(LastBank::clerkFile()));
}

void LastBankTest::server_keepsEachClerksOwn()
{
    if (!Fixture::onServer())
        QSKIP("on the test server: run as store_tst_lastbank_pg");
    Fixture fixture;
    fixture.writeCatalogue(QString::fromUtf8(TestSchema::LastBank) +
                           "INSERT INTO T_LastBank VALUES ('甲', 'A01');\n");
    fixture.connect();
    // The shared table is what some clerk left: nobody's own.
    QVERIFY(!LastBank::read());
    LastBank::remember(QStringLiteral("乙"), QStringLiteral("B02"));
    // The shared row is unchanged: on a server remember writes the clerk's file instead, which
    // must now exist.
    QCOMPARE(lastBankRows(), QStringLiteral("甲|A01"));
    QVERIFY(QFileInfo::exists(LastBank::clerkFile()));

    becomeClerk(QStringLiteral("second"));
    QVERIFY(!LastBank::read());
    LastBank::remember(QStringLiteral("丙"), QStringLiteral("B03"));
    QCOMPARE(LastBank::read()->code, QStringLiteral("B03"));

    becomeClerk(QStringLiteral("first"));
    // The first clerk's file still holds 乙/B02, untouched by the second clerk's remember in
    // another folder.
    QCOMPARE(LastBank::read()->name, QStringLiteral("乙"));
    QCOMPARE(LastBank::read()->code, QStringLiteral("B02"));
}

QTEST_GUILESS_MAIN(LastBankTest)
#include "tst_lastbank.moc"
