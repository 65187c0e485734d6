/*
 * Checks how the old program's database folder is converted into the program's own files. Each
 * test builds a folder of old files (OldProgram) and a data folder (Fixture), runs the importer,
 * and then queries the new databases to check rows, types and indexes. Besides faithful data, the
 * tests cover the translated menu statements, use by the program's own record code, the backup
 * taken before a replace, missing or damaged sources, the folder lock, and a stopped import, which
 * must leave the data folder exactly as it was.
 */
#include "access/accessimport.h"
#include "fixture.h"
#include "oldprogram.h"
#include "store/accountrecords.h"
#include "store/apperror.h"
#include "store/columnfacts.h"
#include "store/connection.h"
#include "store/datalock.h"
#include "store/fieldkind.h"
#include "store/snapshotfolder.h"
#include "store/snapshotrestore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {
QSqlDatabase accounts()
{
    return Connection::open(Connection::accountsName());
}

QSqlDatabase catalogue()
{
    return Connection::open(Connection::catalogueName());
}

// Returns every row as a list of its column values in select order. A statement that fails ends
// the whole run through qFatal, not just the current test.
QList<QVariantList> rows(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    QList<QVariantList> result;
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        result << row;
    }
    return result;
}

// Gives the first column of the first row. With no row it gives the text "<no row>", which shows
// up in a failed comparison; its toInt() is 0, though.
QVariant one(const QSqlDatabase &db, const QString &sql)
{
    const QList<QVariantList> found = rows(db, sql);
    return found.isEmpty() ? QVariant(QStringLiteral("<no row>")) : found.first().value(0);
}

// Hex SHA-256 of the bytes, so pictures are compared against fixed digests.
QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Runs a whole import of oldFolder into the fixture's folder. Without replace, existing databases
// make it throw, as the test of existing databases shows.
ImportSummary importInto(Fixture &fixture, const QString &oldFolder, bool replace = false)
{
    AccessImport import(fixture.dir());
    import.setSources(AccessImport::locate(oldFolder));
    import.setReplace(replace);
    return import.run();
}

// Lists every entry of the folder, hidden ones included, so any leftover file changes the list.
// The order is by name without letter case, the QDir default, and the expected lists follow it.
QStringList dataFiles(const QString &dir)
{
    QStringList names;
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries)
        names << entry.fileName();
    return names;
}
} // namespace

// Each _data slot supplies rows for the test slot of the same name, and QTest runs that test once
// per row.
class TestAccessImport : public QObject
{
    Q_OBJECT

private slots:
    void fixtures_convert_withTheFactsTheOldFilesHold();
    void statements_translated_runAndAreListed();
    void convertedFiles_workWithTheProgram();
    void existingDatabases_refusedWithoutReplace_keptInBackupWithIt();
    void oldFolder_withOneFileMissing_namesItAndChangesNothing();
    void damagedFile_reportedByName_nothingChanged_data();
    void damagedFile_reportedByName_nothingChanged();
    void heldLock_refusesImport();
    void stoppedImport_leavesEverythingAsItWas_data();
    void stoppedImport_leavesEverythingAsItWas();
};

void TestAccessImport::fixtures_convert_withTheFactsTheOldFilesHold()
{
    OldProgram old;
    Fixture fixture;
    const ImportSummary summary = importInto(fixture, old.dir());
    // Called before any query, as in every test below that reads the new databases.
    fixture.connect();

    // Catalogue: pictures as the bitmaps' own bytes, OLE wrapping gone.
    const QList<QVariantList> menu =
        rows(catalogue(), QStringLiteral("SELECT F_BankName, F_Image FROM T_Menu ORDER BY rowid"));
    // Four menu entries, compared name by name and picture by picture in rowid order.
    QCOMPARE(menu.size(), 4);
    const QStringList pictures = {
        QStringLiteral("2796a068d3dcefa31bbd00b949a8018fcb029e359842dd314e0f89cebef39ab1"),
        QStringLiteral("0692581942c6f692926a72cb5290ea1d1734bce891cb9aea2ac0f7c88d7cf644"),
        QStringLiteral("3e210a6ed290ca72ddfd33a6c5ba2bc2ce120d03ab6d99d76b4df2340d8aec0a"),
        QStringLiteral("d23f898e2d3abcd984972e24284d5e16f7ed6e020a73f6c97023291954823cfb")};
    const QStringList names = {QStringLiteral("星辰银行"), QStringLiteral("海岸银行"),
                               QStringLiteral("最近三家"), QStringLiteral("公司账户")};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(menu.at(i).at(0).toString(), names.at(i));
        QCOMPARE(sha256(menu.at(i).at(1).toByteArray()), pictures.at(i));
    }
    QCOMPARE(summary.pictures, 4);
    // Of the four pictures, one had a wrapper around its bitmap that was taken off.
    QCOMPARE(summary.unwrappedPictures, 1);
    QCOMPARE(one(catalogue(), QStringLiteral("SELECT count(*) FROM T_BankList")).toInt(), 4);
    QCOMPARE(rows(catalogue(), QStringLiteral("SELECT F_BankName, F_BankCode FROM T_LastBank")),
             (QList<QVariantList>{{QStringLiteral("星辰一行"), QStringLiteral("B01")}}));

    // Accounts: row order, quotes, leading digits, exact money, NULL against empty.
    const QSqlDatabase db = accounts();
    QCOMPARE(one(db, QStringLiteral("SELECT count(*) FROM \"帐户_B01\"")).toInt(), 12);
    // Row order: the second row by rowid must be account 20.
    QCOMPARE(one(db, QStringLiteral("SELECT indexID FROM \"帐户_B01\" ORDER BY rowid LIMIT 1 "
                                    "OFFSET 1"))
                 .toInt(),
             20);
    QCOMPARE(one(db, QStringLiteral("SELECT 户名 FROM \"帐户_B01\" WHERE indexID = 20")).toString(),
             QStringLiteral("O'Neil 欧尼尔"));
    // The account number must come back as text with all its digits, not as an integer.
    QCOMPARE(one(db, QStringLiteral("SELECT typeof(账号) || ':' || 账号 FROM \"帐户_B01\" WHERE "
                                    "indexID = 10"))
                 .toString(),
             QStringLiteral("text:6222020200000000001"));
    // The stored value, printed to four decimals, must match the old amount exactly.
    QCOMPARE(one(db, QStringLiteral("SELECT printf('%.4f', 余额) FROM \"帐户_B01\" WHERE "
                                    "indexID = 40"))
                 .toString(),
             QStringLiteral("-1234.5678"));
    // A missing amount stays NULL instead of becoming 0.
    QCOMPARE(one(db, QStringLiteral("SELECT typeof(余额) FROM \"帐户_B01\" WHERE indexID = 50"))
                 .toString(),
             QStringLiteral("null"));
    // A date is stored as ISO text, with date and time joined by 'T'.
    QCOMPARE(
        one(db, QStringLiteral("SELECT 开户日期 FROM \"帐户_B01\" WHERE indexID = 60")).toString(),
        QStringLiteral("1899-12-30T00:00:00"));
    QCOMPARE(one(db, QStringLiteral("SELECT 已激活 FROM \"帐户_B01\" WHERE indexID = 30")).toInt(),
             1);
    const QString longNote =
        one(db, QStringLiteral("SELECT 备注 FROM \"帐户_B01\" WHERE indexID = 10")).toString();
    // The long note keeps all 20000 characters and its beginning.
    QCOMPARE(longNote.size(), 20000);
    QVERIFY(longNote.startsWith(QStringLiteral("长备注第0段；长备注第1段")));
    // An empty note stays an empty text of length 0, while the note of account 80 stays NULL: the
    // two are not merged.
    QCOMPARE(one(db, QStringLiteral("SELECT typeof(备注) || ':' || length(备注) FROM \"帐户_B01\" "
                                    "WHERE indexID = 70"))
                 .toString(),
             QStringLiteral("text:0"));
    QCOMPARE(one(db, QStringLiteral("SELECT typeof(备注) FROM \"帐户_B01\" WHERE indexID = 80"))
                 .toString(),
             QStringLiteral("null"));
    QCOMPARE(one(db, QStringLiteral("SELECT count(*) FROM \"帐户明细_B01\"")).toInt(), 240);
    // Detail rows stay with their account: account 10 owns 20 of the 240.
    QCOMPARE(
        one(db, QStringLiteral("SELECT count(*) FROM \"帐户明细_B01\" WHERE indexID = 10")).toInt(),
        20);
    QCOMPARE(one(db, QStringLiteral("SELECT count(*) FROM \"帐户_B03\"")).toInt(), 5);
    QCOMPARE(one(db, QStringLiteral("SELECT count(*) FROM \"帐户明细_B03\"")).toInt(), 10);
    QCOMPARE(one(db, QStringLiteral("SELECT count(*) FROM T_MoneyConfig")).toInt(), 17);

    // Column order and declared types; the indexes the program looks rows up by.
    QCOMPARE(
        rows(db, QStringLiteral("SELECT name || ' ' || type FROM pragma_table_info('帐户_B01') "
                                "ORDER BY cid")),
        (QList<QVariantList>{{QStringLiteral("ID INTEGER")},
                             {QStringLiteral("indexID INTEGER")},
                             {QStringLiteral("户名 TEXT")},
                             {QStringLiteral("账号 TEXT")},
                             {QStringLiteral("余额 CURRENCY")},
                             {QStringLiteral("开户日期 DATETIME")},
                             {QStringLiteral("已激活 BOOLEAN")},
                             {QStringLiteral("利率 DOUBLE")},
                             {QStringLiteral("OrderID INTEGER")},
                             {QStringLiteral("备注 TEXT")}}));
    // The scalar subquery takes the table's first index from sqlite_master; that index's only
    // column must be indexID.
    QCOMPARE(one(db, QStringLiteral("SELECT group_concat(name) FROM pragma_index_info(("
                                    "SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                    "tbl_name = '帐户明细_B01'))"))
                 .toString(),
             QStringLiteral("indexID"));
    // The config table's index covers F_BankCode and then indexID, in that order.
    QCOMPARE(one(db, QStringLiteral("SELECT group_concat(name) FROM pragma_index_info(("
                                    "SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                    "tbl_name = 'T_MoneyConfig'))"))
                 .toString(),
             QStringLiteral("F_BankCode,indexID"));
    // The cell file is copied into Config at the same size as the original.
    QCOMPARE(QFile(fixture.path(QStringLiteral("Config/B01Cell.ini"))).size(),
             qint64(OldProgram::cellFile().size()));
    QCOMPARE(summary.configFiles, QStringList{QStringLiteral("B01Cell.ini")});
}

void TestAccessImport::statements_translated_runAndAreListed()
{
    OldProgram old;
    Fixture fixture;
    const ImportSummary summary = importInto(fixture, old.dir());
    fixture.connect();
    // On failure, the summary's own text is printed with the message.
    QVERIFY2(summary.statementsFailing.isEmpty(), qPrintable(summary.text()));
    // Only two statements needed a change, and the summary lists each one by its menu entry with
    // its new text.
    QCOMPARE(summary.statementsChanged.size(), 2);
    QCOMPARE(summary.statementsChanged.at(0).entry, QStringLiteral("海岸银行"));
    // The rewritten text keeps its square-bracketed names, which SQLite reads as quoted
    // identifiers.
    QCOMPARE(summary.statementsChanged.at(0).after,
             QStringLiteral("SELECT [银行编码], [银行名称] FROM [T_BankList] WHERE [类别]='B'"));
    QCOMPARE(summary.statementsChanged.at(1).entry, QStringLiteral("最近三家"));

    const QList<QVariantList> menu =
        rows(catalogue(), QStringLiteral("SELECT F_BankSQL FROM T_Menu ORDER BY rowid"));
    // The first entry's statement is stored unchanged and is not listed.
    QCOMPARE(menu.at(0).at(0).toString(),
             QStringLiteral("SELECT 银行编码, 银行名称 FROM T_BankList WHERE 类别='A'"));
    // What each statement returns now is what it returned on Jet.
    QCOMPARE(rows(catalogue(), menu.at(1).at(0).toString()),
             (QList<QVariantList>{{QStringLiteral("B03"), QStringLiteral("海岸一行")}}));
    // The other two statements are run as stored and must return three rows and one row.
    QCOMPARE(rows(catalogue(), menu.at(2).at(0).toString()).size(), 3);
    QCOMPARE(rows(catalogue(), menu.at(3).at(0).toString()).size(), 1);
}

void TestAccessImport::convertedFiles_workWithTheProgram()
{
    OldProgram old;
    Fixture fixture;
    importInto(fixture, old.dir());
    fixture.connect();
    // Declared types must map back to the program's field kinds, so money, dates and flags are
    // handled as such.
    QHash<QString, FieldKind> kinds;
    for (const ColumnFact &fact : ColumnFacts::read(accounts(), QStringLiteral("帐户_B01")))
        kinds.insert(fact.name, FieldKinds::fromDeclaredType(fact.declaredType));
    QCOMPARE(kinds.value(QStringLiteral("余额")), FieldKind::Currency);
    QCOMPARE(kinds.value(QStringLiteral("开户日期")), FieldKind::DateTime);
    QCOMPARE(kinds.value(QStringLiteral("已激活")), FieldKind::Boolean);

    // AutoNumber keys go on after the imported rows.
    QSqlQuery insert(accounts());
    // An insert with no key gets 6, after the five imported rows of B03, so the key sequence goes
    // on from the imported data.
    QVERIFY(insert.exec(QStringLiteral("INSERT INTO \"帐户_B03\" (户名) VALUES ('新户')")));
    QCOMPARE(insert.lastInsertId().toInt(), 6);
    AccountRecords b01(Connection::accountsName(), QStringLiteral("B01"));
    // Copying account 10 adds row 13 after the twelve imported rows, and the copy carries its 20
    // detail rows.
    const AccountRecords::Added copy = b01.copyAccount(10);
    QCOMPARE(copy.rowid, 13);
    QCOMPARE(
        one(accounts(), QStringLiteral("SELECT count(*) FROM \"帐户明细_B01\" WHERE indexID = %1")
                            .arg(copy.number))
            .toInt(),
        20);
    // Deleting the copy removes its detail rows too, so the count is back to 240.
    b01.deleteAccount(copy.rowid);
    QCOMPARE(one(accounts(), QStringLiteral("SELECT count(*) FROM \"帐户明细_B01\"")).toInt(), 240);
}

void TestAccessImport::existingDatabases_refusedWithoutReplace_keptInBackupWithIt()
{
    OldProgram old;
    Fixture fixture;
    // Existing databases with one table each; their bytes must survive both the refusal and the
    // replace.
    fixture.writeAccounts(QStringLiteral("CREATE TABLE mine (x);"));
    fixture.writeCatalogue(QStringLiteral("CREATE TABLE theirs (y);"));
    QByteArray accountsBefore;
    {
        QFile file(fixture.path(QStringLiteral("DATA/myDB.mdb")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        accountsBefore = file.readAll();
    }
    // Without replace the import must throw, and its message must point to the --replace option.
    try {
        importInto(fixture, old.dir());
        QFAIL("an import replaced databases without being told to");
    } catch (const AppError &error) {
        QVERIFY2(error.text().contains(QStringLiteral("--replace")), qPrintable(error.text()));
    }
    // After the refusal, both database files are still there under the same names.
    QCOMPARE(dataFiles(fixture.path(QStringLiteral("DATA"))),
             (QStringList{QStringLiteral("BankSQL.MDB"), QStringLiteral("myDB.mdb")}));

    // The same import with replace now succeeds, and the old files must be found in its backup
    // folder.
    const ImportSummary summary = importInto(fixture, old.dir(), true);
    // The replaced files are a snapshot like any other, listed and restorable.
    QVERIFY(summary.backupDir.contains(QStringLiteral("/backups/")));
    const QList<Snapshot> snapshots = SnapshotFolder(fixture.dir()).list();
    // The import's backup is the only snapshot, of the kind made before an import, and it sits at
    // the path the summary reports.
    QCOMPARE(snapshots.size(), 1);
    QCOMPARE(snapshots.first().kind, Snapshot::Kind::BeforeImport);
    QCOMPARE(snapshots.first().path, summary.backupDir);
    QVERIFY(snapshots.first().accounts >= 0);
    QFile backup(summary.backupDir + QStringLiteral("/myDB.mdb"));
    QVERIFY(backup.open(QIODevice::ReadOnly));
    // The backup holds the accounts file byte for byte.
    QCOMPARE(backup.readAll(), accountsBefore);
    QVERIFY(QFile::exists(summary.backupDir + QStringLiteral("/BankSQL.MDB")));
    fixture.connect();
    QCOMPARE(one(accounts(), QStringLiteral("SELECT count(*) FROM T_MoneyConfig")).toInt(), 17);

    // Restoring that snapshot undoes the import.
    SnapshotRestore::check(snapshots.first());
    // The step handed to swapIn releases both named connections this test opened. After the swap,
    // the accounts file must equal its bytes from before the import.
    SnapshotRestore(fixture.dir()).swapIn(snapshots.first(), std::nullopt, [] {
        Connection::release(Connection::accountsName());
        Connection::release(Connection::catalogueName());
    });
    QFile restored(fixture.path(QStringLiteral("DATA/myDB.mdb")));
    QVERIFY(restored.open(QIODevice::ReadOnly));
    QCOMPARE(restored.readAll(), accountsBefore);
}

void TestAccessImport::oldFolder_withOneFileMissing_namesItAndChangesNothing()
{
    OldProgram old;
    // The catalogue is removed and the accounts file is renamed to upper case.
    QFile::remove(old.path(QStringLiteral("DATA/BankSQL.MDB")));
    // Names are matched without letter case, as on the files' home platform.
    QFile::rename(old.path(QStringLiteral("DATA/myDB.mdb")),
                  old.path(QStringLiteral("DATA/MYDB.MDB")));
    try {
        // Locating the sources alone must throw, before anything is imported.
        AccessImport::locate(old.dir());
        QFAIL("a folder without the catalogue was accepted");
    } catch (const AppError &error) {
        QVERIFY2(error.text().contains(QStringLiteral("BankSQL.MDB")), qPrintable(error.text()));
        // The message names the missing catalogue but not the accounts file, so the upper-case
        // name was accepted.
        QVERIFY2(!error.text().contains(QStringLiteral("myDB.mdb")), qPrintable(error.text()));
    }
}

void TestAccessImport::damagedFile_reportedByName_nothingChanged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each row is a damaged variant of the good accounts file from the fixtures.
    QFile file(OldProgram::fixture(QStringLiteral("myDB.mdb")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    QByteArray crashing = good;
    crashing[163895] = char(197); // one byte in a table definition: libmdb segfaults
    QTest::newRow("crashes the library") << crashing;
    QTest::newRow("cut short") << good.left(12288);
    // Length 22 is given so the bytes after the embedded zero are kept.
    QTest::newRow("not Access") << QByteArray("SQLite format 3\0 or so", 22);
    QTest::newRow("empty") << QByteArray();
}

void TestAccessImport::damagedFile_reportedByName_nothingChanged()
{
    QFETCH(QByteArray, bytes);
    OldProgram old;
    {
        QFile file(old.path(QStringLiteral("DATA/myDB.mdb")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The row's bytes replace the accounts file in the old folder.
        file.write(bytes);
    }
    Fixture fixture;
    fixture.writeAccounts(QStringLiteral("CREATE TABLE mine (x);"));
    fixture.writeCatalogue(QStringLiteral("CREATE TABLE theirs (y);"));
    const QStringList before = dataFiles(fixture.path(QStringLiteral("DATA")));
    try {
        // Replace is set, so a refusal can only come from the damaged file, not from the existing
        // databases.
        importInto(fixture, old.dir(), true);
        QFAIL("a damaged file was imported");
    } catch (const AppError &error) {
        // The error must name the damaged file by its native path and carry the phrase checked
        // next.
        QVERIFY2(error.text().contains(QDir::toNativeSeparators(old.path("DATA/myDB.mdb"))),
                 qPrintable(error.text()));
        QVERIFY2(error.text().contains(QStringLiteral("未做任何改动")), qPrintable(error.text()));
    }
    // Neither the folder's file list nor the accounts database's content may change.
    QCOMPARE(dataFiles(fixture.path(QStringLiteral("DATA"))), before);
    fixture.connect();
    QCOMPARE(one(accounts(), QStringLiteral("SELECT name FROM sqlite_master")).toString(),
             QStringLiteral("mine"));
}

void TestAccessImport::heldLock_refusesImport()
{
    OldProgram old;
    Fixture fixture;
    DataLock program(fixture.dir(), DataLock::Role::Program);
    // The program's lock on the data folder is held for the first half of the test.
    QVERIFY(program.tryLock());
    try {
        importInto(fixture, old.dir());
        QFAIL("an import ran while the program held the folder");
    } catch (const AppError &error) {
        QVERIFY2(error.text().contains(QStringLiteral("请先退出程序")), qPrintable(error.text()));
    }
    // The refused import created no accounts file.
    QVERIFY(!QFile::exists(fixture.path(QStringLiteral("DATA/myDB.mdb"))));
    program.unlock();

    // The other way round: while an import holds the folder, the program cannot take it, and the
    // holder message tells who has it.
    DataLock import(fixture.dir(), DataLock::Role::Import);
    QVERIFY(import.tryLock());
    DataLock starting(fixture.dir(), DataLock::Role::Program);
    QVERIFY(!starting.tryLock());
    QVERIFY2(starting.holderMessage().contains(QStringLiteral("导入")),
             qPrintable(starting.holderMessage()));
}

void TestAccessImport::stoppedImport_leavesEverythingAsItWas_data()
{
    // The import is stopped either by the caller or by the reader falling silent.
    QTest::addColumn<bool>("hang");
    QTest::newRow("cancelled in the second file") << false;
    QTest::newRow("reader hangs") << true;
}

// Stopped once the originals were backed up: none of the import stays.
void TestAccessImport::stoppedImport_leavesEverythingAsItWas()
{
    QFETCH(bool, hang);
    OldProgram old;
    Fixture fixture;
    fixture.writeAccounts(QStringLiteral("CREATE TABLE mine (x);"));
    fixture.writeCatalogue(QStringLiteral("CREATE TABLE theirs (y);"));
    const QStringList before = dataFiles(fixture.path(QStringLiteral("DATA")));

    QTemporaryDir scratch;
    // The reader variable as it was, put back once the import is over.
    const QByteArray reader = qgetenv("VELMORA_ACCESS_READER");
    if (hang) {
        // Sends its greeting, then nothing.
        QFile script(scratch.filePath(QStringLiteral("hung-reader")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf 'H\\004\\000\\000\\000\\001\\000\\000\\000'\n"
                     "exec sleep 60\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        // The importer takes its reader program from this variable, so it runs the script.
        qputenv("VELMORA_ACCESS_READER", QFile::encodeName(script.fileName()));
    }
    AccessImport importer(fixture.dir());
    importer.setSources(AccessImport::locate(old.dir()));
    importer.setReplace(true);
    // 300 ms of silence from the reader ends the import, long before the script's minute is up.
    importer.setSilenceLimitMs(300);
    bool secondFile = false;
    // Sets the flag once any progress step names the catalogue file, the second source.
    importer.setProgress([&](const QString &step) {
        secondFile = secondFile || step.contains(QStringLiteral("BankSQL.MDB"));
    });
    // From then on keepGoing answers false, so the import is asked to stop in the second file.
    importer.setKeepGoing([&] { return !secondFile; });
    try {
        importer.run();
        QFAIL("a stopped import finished");
    } catch (const ImportCancelled &) {
        // A cancel is expected only without the hung reader, and only once the second file was
        // reached.
        QVERIFY(!hang && secondFile);
    } catch (const AppError &error) {
        // An error is expected only with the hung reader: a read timeout that names the accounts
        // file.
        QVERIFY2(hang, qPrintable(error.text()));
        QVERIFY2(error.text().contains(QStringLiteral("读取超时")) &&
                     error.text().contains(QDir::toNativeSeparators(old.path("DATA/myDB.mdb"))),
                 qPrintable(error.text()));
    }
    qputenv("VELMORA_ACCESS_READER", reader);
    // Either way, the data folder and its accounts database are as they were before.
    QCOMPARE(dataFiles(fixture.path(QStringLiteral("DATA"))), before);
    fixture.connect();
    QCOMPARE(one(accounts(), QStringLiteral("SELECT name FROM sqlite_master")).toString(),
             QStringLiteral("mine"));
}

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TestAccessImport)
#include "tst_accessimport.moc"
