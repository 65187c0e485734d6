#include "access/accessimport.h"
#include "access/rowcountmismatch.h"
#include "fixture.h"
#include "oldprogram.h"
#include "store/apperror.h"
#include "store/readonlystatement.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// An import replaces the program's data only with a whole copy of the old program's own files:
// damaged files whose tables come up short, files of another program and the two files swapped
// are refused with their reason, and DATA stays as it was.
namespace {
constexpr qsizetype Page = 4096;

QByteArray fixtureBytes(const QString &name)
{
    QFile file(OldProgram::fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray zeroPage(QByteArray bytes, int page)
{
    bytes.replace(page * Page, Page, QByteArray(Page, '\0'));
    return bytes;
}

QByteArray flipByte(QByteArray bytes, qsizetype at)
{
    bytes[at] = char(bytes.at(at) ^ 0xff);
    return bytes;
}

QStringList dataFiles(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

ImportSummary importInto(Fixture &fixture, const OldProgram &old, bool force = false)
{
    AccessImport import(fixture.dir());
    import.setSources(AccessImport::locate(old.dir()));
    import.setReplace(true);
    import.setForceRowCounts(force);
    return import.run();
}
} // namespace

class TestImportRefusal : public QObject
{
    Q_OBJECT

private slots:
    void damagedOrForeign_refusedAndNothingChanged_data();
    void damagedOrForeign_refusedAndNothingChanged();
    void staleRowCount_importedWhenForced_andListed();
    void storedStatementThatWrites_listedNotRun();
    void refusedIntoFolderWithoutData_leavesNoData();
    void textBeyondBasicPlane_arrivesWhole();
};

void TestImportRefusal::damagedOrForeign_refusedAndNothingChanged_data()
{
    QTest::addColumn<QByteArray>("accounts");
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QStringList>("saying");
    QTest::addColumn<QString>("detail");

    const QByteArray accounts = fixtureBytes(QStringLiteral("myDB.mdb"));
    const QByteArray catalogue = fixtureBytes(QStringLiteral("BankSQL.MDB"));
    QTest::newRow("zeroed data page")
        << zeroPage(accounts, 46) << catalogue
        << QStringList{"myDB.mdb", "帐户明细_B01", "240", "157", "未做任何改动"} << QString();
    QTest::newRow("cut by one page")
        << accounts.left(accounts.size() - Page) << catalogue
        << QStringList{"myDB.mdb", "T_MoneyConfig", "17", "0", "未做任何改动"} << QString();
    // libmdb complains about the missing pages on its standard output.
    QTest::newRow("cut by three pages")
        << accounts.left(accounts.size() - 3 * Page) << catalogue
        << QStringList{"myDB.mdb", "T_MoneyConfig", "未做任何改动"} << QString();
    QTest::newRow("system catalogue zeroed")
        << zeroPage(accounts, 2) << catalogue << QStringList{"myDB.mdb", "未做任何改动"}
        << "catalogue unreadable";
    // A value's offset points past its page: the reader fails in the middle of a row.
    QTest::newRow("failure inside a row")
        << flipByte(accounts, 44 * Page + 82) << catalogue
        << QStringList{"myDB.mdb", "帐户明细_B01", "未做任何改动"} << "value outside its page";
    QTest::newRow("files swapped")
        << catalogue << accounts << QStringList{"myDB.mdb", "T_MoneyConfig", "未做任何改动"}
        << QString();
    QTest::newRow("catalogue of another program")
        << accounts << accounts << QStringList{"BankSQL.MDB", "T_Menu", "未做任何改动"}
        << QString();
}

void TestImportRefusal::damagedOrForeign_refusedAndNothingChanged()
{
    QFETCH(QByteArray, accounts);
    QFETCH(QByteArray, catalogue);
    QFETCH(QStringList, saying);
    QFETCH(QString, detail);
    OldProgram old;
    write(old.path(QStringLiteral("DATA/myDB.mdb")), accounts);
    write(old.path(QStringLiteral("DATA/BankSQL.MDB")), catalogue);
    Fixture fixture;
    fixture.writeAccounts(QStringLiteral("CREATE TABLE mine (x);"));
    fixture.writeCatalogue(QStringLiteral("CREATE TABLE theirs (y);"));
    const QString data = fixture.path(QStringLiteral("DATA"));
    const QStringList before = dataFiles(data);
    const QByteArray accountsBefore = [&] {
        QFile file(fixture.path(QStringLiteral("DATA/myDB.mdb")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    try {
        importInto(fixture, old);
        QFAIL("a damaged or foreign pair was imported");
    } catch (const AppError &error) {
        for (const QString &part : saying)
            QVERIFY2(error.text().contains(part), qPrintable(error.text()));
        QVERIFY2(!error.text().contains(QStringLiteral("数据有误")), qPrintable(error.text()));
        QVERIFY2(error.detail().contains(detail), qPrintable(error.detail()));
    }
    QCOMPARE(dataFiles(data), before);
    QFile file(fixture.path(QStringLiteral("DATA/myDB.mdb")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), accountsBefore);
}

// A real file whose declared count went stale can still come over, on the user's word.
void TestImportRefusal::staleRowCount_importedWhenForced_andListed()
{
    OldProgram old;
    write(old.path(QStringLiteral("DATA/myDB.mdb")),
          zeroPage(fixtureBytes(QStringLiteral("myDB.mdb")), 46));
    Fixture fixture;
    try {
        importInto(fixture, old);
        QFAIL("short table imported without being told to");
    } catch (const RowCountMismatch &) {
    }
    const ImportSummary summary = importInto(fixture, old, true);
    QCOMPARE(summary.rowCountsForced.size(), 1);
    QCOMPARE(summary.rowCountsForced.at(0).table, QStringLiteral("帐户明细_B01"));
    QCOMPARE(summary.rowCountsForced.at(0).declared, 240);
    QCOMPARE(summary.rowCountsForced.at(0).read, 157);
    QVERIFY2(summary.text().contains(QStringLiteral("--force-row-counts")),
             qPrintable(summary.text()));
    QVERIFY(QFile::exists(fixture.path(QStringLiteral("DATA/myDB.mdb"))));
}

// The import tries each bank-list statement once; one that would write a file is listed instead.
void TestImportRefusal::storedStatementThatWrites_listedNotRun()
{
    const QString stored =
        QStringLiteral("SELECT 银行编码, 银行名称 FROM T_BankList WHERE 类别='A'");
    QString attack = QStringLiteral("VACUUM INTO 'stolen.db'");
    attack = attack.leftJustified(stored.size(), QLatin1Char(' '));
    QByteArray catalogue = fixtureBytes(QStringLiteral("BankSQL.MDB"));
    const QByteArray storedBytes(reinterpret_cast<const char *>(stored.utf16()), stored.size() * 2);
    const qsizetype at = catalogue.indexOf(storedBytes);
    QVERIFY(at > 0);
    catalogue.replace(
        at, storedBytes.size(),
        QByteArray(reinterpret_cast<const char *>(attack.utf16()), attack.size() * 2));
    OldProgram old;
    write(old.path(QStringLiteral("DATA/BankSQL.MDB")), catalogue);
    Fixture fixture;
    QTemporaryDir scratch;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(scratch.path());
    const ImportSummary summary = importInto(fixture, old);
    QDir::setCurrent(cwd);

    QVERIFY(!QFile::exists(scratch.filePath(QStringLiteral("stolen.db"))));
    QCOMPARE(summary.statementsFailing.size(), 1);
    QVERIFY2(summary.statementsFailing.at(0).error.contains(ReadOnlyStatement::refusalText()),
             qPrintable(summary.statementsFailing.at(0).error));
    QVERIFY(summary.text().contains(ReadOnlyStatement::refusalText()));
}

void TestImportRefusal::refusedIntoFolderWithoutData_leavesNoData()
{
    OldProgram old;
    write(old.path(QStringLiteral("DATA/myDB.mdb")), QByteArray("not Access"));
    QTemporaryDir root;
    AccessImport import(root.path());
    import.setSources(AccessImport::locate(old.dir()));
    QVERIFY_THROWS_EXCEPTION(AppError, import.run());
    const QStringList left =
        QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
}

// Not strictly a refusal: what is imported arrives as it was, characters past U+FFFF included.
void TestImportRefusal::textBeyondBasicPlane_arrivesWhole()
{
    QByteArray accounts = fixtureBytes(QStringLiteral("myDB.mdb"));
    const QString name = QStringLiteral("户1");
    const QString emoji = QStringLiteral("😀"); // a surrogate pair: as long as 户1
    const QByteArray from(reinterpret_cast<const char *>(name.utf16()), name.size() * 2);
    const QByteArray to(reinterpret_cast<const char *>(emoji.utf16()), emoji.size() * 2);
    const qsizetype at = accounts.indexOf(from);
    QVERIFY(at > 0);
    accounts.replace(at, from.size(), to);
    OldProgram old;
    write(old.path(QStringLiteral("DATA/myDB.mdb")), accounts);
    Fixture fixture;
    importInto(fixture, old);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "surrogates");
    {
        db.setDatabaseName(fixture.path(QStringLiteral("DATA/myDB.mdb")));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT 户名 FROM \"帐户_B01\" UNION ALL "
                                          "SELECT 户名 FROM \"帐户_B03\"")));
        QStringList found;
        while (query.next()) {
            if (query.value(0).toString().contains(emoji))
                found << query.value(0).toString();
            QVERIFY(!query.value(0).toString().contains(QStringLiteral("??")));
        }
        QCOMPARE(found.size(), 1);
        db.close();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("surrogates");
}

QTEST_GUILESS_MAIN(TestImportRefusal)
#include "tst_importrefusal.moc"
