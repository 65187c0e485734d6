/*
 * Exercises the snapshot store end to end against a fixture folder seeded from two SQL scripts: a
 * large accounts database and a small catalogue. Snapshots are taken through OnlineSnapshot on the
 * program's own connections, with a signal spy waiting for its finished signal. The results are
 * then inspected through SnapshotCheck, SnapshotFolder and direct read-only queries. Rotation runs
 * on hand-made snapshot folders of chosen sizes, and restore runs through SnapshotRestore::swapIn,
 * whose callback lets the test release its connections before files are swapped. Each test gets a
 * fresh Fixture from init, dropped again in cleanup.
 */
#include "fixture.h"
#include "store/apperror.h"
#include "store/backupsettings.h"
#include "store/connection.h"
#include "store/historystore.h"
#include "store/onlinesnapshot.h"
#include "store/snapshotcheck.h"
#include "store/snapshotfolder.h"
#include "store/snapshotrestore.h"
#include "store/snapshotrotation.h"
#include "testdb.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

namespace {
// B01 gets 300 accounts and 20000 detail lines spread over them by x % 300 + 1, and B02 gets two
// accounts, so a snapshot counts 2 banks and 300 + 2 = 302 accounts. The name of indexID 1 starts
// with "户名0001", the six characters the restore tests look for.
const char Accounts[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, 户名 "
    "TEXT);\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "摘要 TEXT);\n"
    "CREATE TABLE \"帐户_B02\" (indexID INTEGER PRIMARY KEY AUTOINCREMENT, 户名 TEXT);\n"
    "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, F_BankCode TEXT, "
    "indexID INTEGER);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
    "SELECT x + 1 FROM n WHERE x < 300) SELECT x, printf('户名%04d %s', x, "
    "substr('填充填充填充填充填充填充填充填充填充填充填充填充', 1, 20)) FROM n;\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 摘要) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
    "SELECT x + 1 FROM n WHERE x < 20000) SELECT x % 300 + 1, printf('第%06d笔', x) FROM n;\n"
    "INSERT INTO \"帐户_B02\" (户名) VALUES ('甲'), ('乙');\n";
// The smallest catalogue that still opens as a database with one table and one row.
const char Catalogue[] = "CREATE TABLE T_Menu (ID INTEGER PRIMARY KEY, 名称 TEXT);\n"
                         "INSERT INTO T_Menu (名称) VALUES ('目录一');\n";

// One value read from a file on a connection of the test's own.
QString scalar(const QString &path, const QString &sql)
{
    // The inner scope destroys the QSqlDatabase and QSqlQuery handles before removeDatabase,
    // because Qt expects no live handle to a connection it removes. The read-only option keeps a
    // peek from changing the file under test.
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "peek");
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        // On failure the error text comes back in angle brackets, so a QCOMPARE against it shows
        // why the read failed instead of an empty string.
        if (db.open() && query.exec(sql) && query.next())
            value = query.value(0).toString();
        else
            value = QStringLiteral("<%1>").arg(query.lastError().text());
    }
    QSqlDatabase::removeDatabase("peek");
    return value;
}

QString firstName(const QString &root)
{
    return scalar(root + QStringLiteral("DATA/myDB.mdb"),
                  QStringLiteral("SELECT 户名 FROM \"帐户_B01\" WHERE indexID = 1"));
}

// Writes through the program's own accounts connection, the same one the snapshot copies from. A
// failing QVERIFY2 here only returns from this helper, not from the calling test.
void exec(const QString &sql)
{
    QSqlQuery query(Connection::open(Connection::accountsName()));
    QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
}

// fixedPages 0 leaves the step size to OnlineSnapshot. The optional meanwhile callback is queued
// with a zero timer, so it runs once the event loop turns inside done.wait, after start has begun
// the copy.
Snapshot take(const QString &root, Snapshot::Kind kind, int fixedPages = 0,
              const std::function<void()> &meanwhile = {})
{
    OnlineSnapshot snapshot(root, kind, OnlineSnapshot::Source::ProgramConnections);
    snapshot.setFixedStepPages(fixedPages);
    QSignalSpy done(&snapshot, &OnlineSnapshot::finished);
    snapshot.start();
    if (meanwhile)
        QTimer::singleShot(0, meanwhile);
    // finished may already have been emitted inside start, so the test waits only while the spy is
    // still empty.
    if (done.isEmpty())
        done.wait(30000);
    // A failure is only logged and the result is returned anyway; callers check the name
    // themselves.
    if (done.isEmpty() || !done.first().first().toBool())
        qWarning("snapshot failed: %s", qPrintable(snapshot.error()));
    return snapshot.result();
}

// A snapshot folder made by hand, as old as wanted, of the given size.
void fakeSnapshot(const QString &root, const QString &name, qint64 bytes)
{
    // The folder name carries the time and kind, for example "20240101-080000-daily". resize gives
    // the file its size without writing content, so 3 MB becomes 3 * 1024 * 1024 bytes.
    const QString dir = root + QStringLiteral("backups/") + name;
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/myDB.mdb"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.resize(bytes);
}
} // namespace

class TestSnapshots : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void snapshot_ofProgramConnections_isCheckedNamedAndCounted();
    void snapshot_writesMeanwhile_goIntoTheCopy();
    void snapshot_folderNotWritable_failsLeavingNothing();
    void rotation_keepAndCap_removeOldestDailyOnly_data();
    void rotation_keepAndCap_removeOldestDailyOnly();
    void restore_eachKind_bringsBackItsDataAndKeepsTheRest_data();
    void restore_eachKind_bringsBackItsDataAndKeepsTheRest();
    void restore_damagedSnapshot_isRefusedChangingNothing();
    void restore_damagedPresentFiles_areKeptAsTheyAre();

private:
    // Replaced for every test, so no test sees another's files or connections.
    std::unique_ptr<Fixture> m_fixture;
};

void TestSnapshots::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_fixture->writeAccounts(QString::fromUtf8(Accounts));
    m_fixture->writeCatalogue(QString::fromUtf8(Catalogue));
    // Opens the program connections that take and exec use; the scripts must be written before it.
    m_fixture->connect();
}

void TestSnapshots::cleanup()
{
    m_fixture.reset();
}

void TestSnapshots::snapshot_ofProgramConnections_isCheckedNamedAndCounted()
{
    const QString root = m_fixture->dir();
    const Snapshot made = take(root, Snapshot::Kind::Manual);
    QVERIFY(!made.name.isEmpty());
    QVERIFY(made.name.endsWith(QStringLiteral("-manual")));
    QCOMPARE(made.banks, 2);
    QCOMPARE(made.accounts, 302);
    QVERIFY(SnapshotCheck::check(made.path).problem.isEmpty());
    QCOMPARE(SnapshotCheck::databaseFiles(made.path),
             (QStringList{QStringLiteral("myDB.mdb"), QStringLiteral("BankSQL.MDB")}));
    QCOMPARE(scalar(made.filePath(QStringLiteral("myDB.mdb")),
                    QStringLiteral("SELECT count(*) FROM \"帐户明细_B01\"")),
             QStringLiteral("20000"));

    const QList<Snapshot> listed = SnapshotFolder(root).list();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().name, made.name);
    QCOMPARE(listed.first().kind, Snapshot::Kind::Manual);
    QVERIFY(qAbs(listed.first().time.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    // The snapshot holds both database files, so it is larger than the live accounts file alone.
    QVERIFY(listed.first().size > QFileInfo(root + "DATA/myDB.mdb").size());
    // A finished snapshot leaves no folder ending in .partial behind.
    QVERIFY(QDir(SnapshotFolder(root).path())
                .entryList({QStringLiteral("*.partial")}, QDir::Dirs)
                .isEmpty());
}

void TestSnapshots::snapshot_writesMeanwhile_goIntoTheCopy()
{
    // Small steps, so that the write lands while the copy is under way.
    const Snapshot made = take(m_fixture->dir(), Snapshot::Kind::Daily, 2, [] {
        exec(QStringLiteral("UPDATE \"帐户_B01\" SET 户名 = '改过' WHERE indexID = 1"));
        exec(QStringLiteral("INSERT INTO \"帐户明细_B01\" (indexID, 摘要) VALUES (1, '新行')"));
    });
    QVERIFY(!made.name.isEmpty());
    const QString copy = made.filePath(QStringLiteral("myDB.mdb"));
    QCOMPARE(scalar(copy, QStringLiteral("SELECT 户名 FROM \"帐户_B01\" WHERE indexID = 1")),
             QStringLiteral("改过"));
    QCOMPARE(scalar(copy, QStringLiteral("SELECT count(*) FROM \"帐户明细_B01\"")),
             QStringLiteral("20001"));
}

void TestSnapshots::snapshot_folderNotWritable_failsLeavingNothing()
{
    // A file where the folder should be: nothing can be made there.
    m_fixture->writeFile(QStringLiteral("backups"), "not a folder");
    OnlineSnapshot snapshot(m_fixture->dir(), Snapshot::Kind::Daily,
                            OnlineSnapshot::Source::ProgramConnections);
    QSignalSpy done(&snapshot, &OnlineSnapshot::finished);
    snapshot.start();
    // The check on size skips the wait when finished was already emitted inside start.
    QVERIFY(done.size() == 1 || done.wait(5000));
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.first().first().toBool(), false);
    QVERIFY2(snapshot.error().contains(QStringLiteral("没有做备份")), qPrintable(snapshot.error()));
    // The failure leaves the blocking file as it was, and the live data keeps its first name.
    QCOMPARE(QFileInfo(m_fixture->path("backups")).isFile(), true);
    QCOMPARE(firstName(m_fixture->dir()).left(6), QStringLiteral("户名0001"));
}

void TestSnapshots::rotation_keepAndCap_removeOldestDailyOnly_data()
{
    QTest::addColumn<QStringList>("folders"); // name:megabytes, any order
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("maxMB");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("note");

    // keep 2 drops only the oldest of three dailies; 3 MB is far under the 100 MB cap, and the
    // manual snapshot is never a candidate.
    QTest::newRow("keep the newest dailies")
        << QStringList{"20240101-080000-daily:1", "20240102-080000-daily:1",
                       "20240103-080000-daily:1", "20231231-080000-manual:1"}
        << 2 << 100
        << QStringList{"20240103-080000-daily", "20240102-080000-daily", "20231231-080000-manual"}
        << QString();
    // 3 + 3 + 3 + 2 = 11 MB is over 8, and dropping the oldest daily leaves 8, within the cap. The
    // import snapshot stays even though it is older.
    QTest::newRow("cap takes the oldest daily first, never the others")
        << QStringList{"20240101-080000-daily:3", "20240102-080000-daily:3",
                       "20240103-080000-daily:3", "20231201-080000-import:2"}
        << 10 << 8
        << QStringList{"20240103-080000-daily", "20240102-080000-daily", "20231201-080000-import"}
        << QStringLiteral("已删除最早的 1 个每日备份");
    // 3 + 3 + 5 = 11 MB is over 4, and dropping the oldest daily still leaves 8. The newest daily
    // and the restore snapshot are kept, so the note reports that the cap is still exceeded.
    QTest::newRow("cap keeps the newest daily and says what is over")
        << QStringList{"20240101-080000-daily:3", "20240102-080000-daily:3",
                       "20231201-080000-restore:5"}
        << 10 << 4 << QStringList{"20240102-080000-daily", "20231201-080000-restore"}
        << QStringLiteral("仍超过 4 MB 的上限");
}

void TestSnapshots::rotation_keepAndCap_removeOldestDailyOnly()
{
    QFETCH(QStringList, folders);
    QFETCH(int, keep);
    QFETCH(int, maxMB);
    QFETCH(QStringList, left);
    QFETCH(QString, note);
    const QString root = m_fixture->dir();
    for (const QString &folder : folders)
        fakeSnapshot(root, folder.section(':', 0, 0),
                     folder.section(':', 1).toLongLong() * 1024 * 1024);
    BackupSettings settings;
    settings.keep = keep;
    settings.maxMB = maxMB;
    const SnapshotRotation::Outcome outcome = SnapshotRotation::apply(root, settings);
    QStringList names;
    for (const Snapshot &snapshot : SnapshotFolder(root).list())
        names << snapshot.name;
    QCOMPARE(names, left);
    // An empty expected note requires the outcome to have none; otherwise the expected text only
    // has to appear in it.
    QVERIFY2(note.isEmpty() ? outcome.note.isEmpty() : outcome.note.contains(note),
             qPrintable(outcome.note));
}

void TestSnapshots::restore_eachKind_bringsBackItsDataAndKeepsTheRest_data()
{
    QTest::addColumn<Snapshot::Kind>("kind");
    QTest::newRow("daily") << Snapshot::Kind::Daily;
    QTest::newRow("before import") << Snapshot::Kind::BeforeImport;
    QTest::newRow("before restore") << Snapshot::Kind::BeforeRestore;
    QTest::newRow("manual") << Snapshot::Kind::Manual;
}

void TestSnapshots::restore_eachKind_bringsBackItsDataAndKeepsTheRest()
{
    QFETCH(Snapshot::Kind, kind);
    const QString root = m_fixture->dir();
    // History is written before the snapshot, so its row must survive a restore that goes back to
    // a point where it already existed.
    HistoryStore::appendToFile(root + QStringLiteral("DATA"), QStringLiteral("import"),
                               QStringLiteral("the history stays"));
    const Snapshot old = take(root, kind);
    QVERIFY(!old.name.isEmpty());
    exec(QStringLiteral("UPDATE \"帐户_B01\" SET 户名 = '之后' WHERE indexID = 1"));

    // Throws if the snapshot is damaged; the refusal case is tested separately.
    SnapshotRestore::check(old);
    // Captures the changed name '之后', which must survive in this snapshot after the swap.
    const Snapshot before = take(root, Snapshot::Kind::BeforeRestore);
    bool released = false;
    // swapIn calls the callback so the program's connections are let go before its files are
    // replaced; released proves it was called.
    const Snapshot made = SnapshotRestore(root).swapIn(old, before, [&] {
        Connection::release(Connection::accountsName());
        Connection::release(Connection::catalogueName());
        released = true;
    });
    QVERIFY(released);
    QCOMPARE(made.name, before.name);
    QVERIFY(firstName(root).startsWith(QStringLiteral("户名0001")));
    QCOMPARE(scalar(before.filePath(QStringLiteral("myDB.mdb")),
                    QStringLiteral("SELECT 户名 FROM \"帐户_B01\" WHERE indexID = 1")),
             QStringLiteral("之后"));
    // The history is not swapped: it keeps its rows, the restore's own added.
    const QStringList kept =
        TestDb::dump(root + QStringLiteral("DATA/history.db"),
                     QStringLiteral("SELECT new_value FROM changes WHERE action = 'import'"));
    QCOMPARE(kept, QStringList{"the history stays"});
    QVERIFY(!QFileInfo::exists(old.filePath(QStringLiteral("history.db"))));
    // A swap-journal left in DATA would mean the swap did not finish.
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("DATA/swap-journal")));
}

void TestSnapshots::restore_damagedSnapshot_isRefusedChangingNothing()
{
    const QString root = m_fixture->dir();
    const Snapshot old = take(root, Snapshot::Kind::Manual);
    // Pages in the middle of the file overwritten: the header still says SQLite.
    QFile copy(old.filePath(QStringLiteral("myDB.mdb")));
    QVERIFY(copy.open(QIODevice::ReadWrite));
    // Overwriting 8192 bytes in the middle keeps the header intact, so the check has to read the
    // pages themselves to notice the damage.
    copy.seek(copy.size() / 2);
    copy.write(QByteArray(8192, '\x5a'));
    copy.close();
    try {
        SnapshotRestore::check(old);
        QFAIL("a damaged snapshot passed its check");
    } catch (const AppError &error) {
        QCOMPARE(error.kind(), AppError::Kind::Refused);
        QVERIFY2(error.text().contains(QStringLiteral("不能用来恢复")), qPrintable(error.text()));
    }
    // A refused check leaves the live data unchanged.
    QVERIFY(firstName(root).startsWith(QStringLiteral("户名0001")));
}

void TestSnapshots::restore_damagedPresentFiles_areKeptAsTheyAre()
{
    const QString root = m_fixture->dir();
    const Snapshot old = take(root, Snapshot::Kind::Daily);
    // Released before the garbage is written, so swapIn finds unreadable present files; its
    // callback is therefore empty.
    Connection::release(Connection::accountsName());
    Connection::release(Connection::catalogueName());
    m_fixture->writeFile(QStringLiteral("DATA/myDB.mdb"), "garbage, not a database");
    m_fixture->writeFile(QStringLiteral("DATA/myDB.mdb-journal"), "a journal of the garbage");
    // With no prepared snapshot, swapIn makes its own BeforeRestore snapshot from the present
    // files.
    const Snapshot made = SnapshotRestore(root).swapIn(old, std::nullopt, [] {});
    QCOMPARE(made.kind, Snapshot::Kind::BeforeRestore);
    QFile kept(made.filePath(QStringLiteral("myDB.mdb")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The damaged file is kept byte for byte rather than rejected or repaired.
    QCOMPARE(kept.readAll(), QByteArray("garbage, not a database"));
    QVERIFY(QFileInfo::exists(made.filePath(QStringLiteral("myDB.mdb-journal"))));
    // The journal moves with the damaged file into the snapshot, so none is left in DATA beside
    // the restored file, where SQLite would treat it as that file's journal.
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("DATA/myDB.mdb-journal")));
    QVERIFY(firstName(root).startsWith(QStringLiteral("户名0001")));
}

QTEST_GUILESS_MAIN(TestSnapshots)

#include "tst_snapshots.moc"
