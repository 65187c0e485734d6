/*
 * Tests how store operations fail when the machine gets in the way: a full disk, read-only files,
 * or another program's or clerk's lock. classify checks how StoreFault::fromSql maps SQLite result
 * codes and server SQLSTATEs to an AppError kind and user text. operation_failsCleanly runs every
 * entry of operations() under every local fault, then checks the error and that both database
 * files and the layout file are as before. The serverBusy tests do the same against table locks on
 * a server. The lock-let-go tests check that an operation waits out a short lock instead of
 * failing.
 */
#include "faultmount.h"
#include "fixture.h"
#include "store/accountrecords.h"
#include "store/accounttablemodel.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/dataset.h"
#include "store/gridlayoutfile.h"
#include "store/serverconnection.h"
#include "store/sqldialect.h"
#include "store/statements.h"
#include "store/storefault.h"
#include "store/tablenames.h"
#include "testdb.h"
#include "testserver.h"
#include "testtables.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <functional>
#include <optional>

namespace {

// Three accounts, detail lines for accounts 2 and 3, and one money setting for account 2, so
// copying or deleting account 2 touches all three tables; a good copy adds two lines and one
// setting.
const char Schema[] =
    "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "户名 TEXT, 余额 CURRENCY, 备注 TEXT);\n"
    "INSERT INTO \"帐户_B01\" (indexID, 户名, 余额) VALUES (1, '甲', 1.5), (2, '乙', 2), "
    "(3, '丙', 3.25);\n"
    "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
    "摘要 TEXT);\n"
    "INSERT INTO \"帐户明细_B01\" (indexID, 摘要) VALUES (2, 'a'), (2, 'b'), (3, 'c');\n"
    "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, F_BankCode TEXT, "
    "indexID INTEGER, 月费 CURRENCY);\n"
    "INSERT INTO T_MoneyConfig (F_BankCode, indexID, 月费) VALUES ('B01', 2, 12);\n";
// The catalogue's one last-bank row, which the "last bank" operation overwrites and the snapshots
// compare.
const char CatalogueSchema[] = "CREATE TABLE T_LastBank (F_BankName TEXT, F_BankCode TEXT);\n"
                               "INSERT INTO T_LastBank VALUES ('一行', 'B01');\n";
const QString AccountTable = QStringLiteral("帐户_B01");
// The value typed in the post-edit operation; it must never reach a full, read-only or locked
// file.
const QString Typed = QStringLiteral("新户名");

// The three local faults crossed with every operation in operation_failsCleanly; passed through
// the test data as int.
enum class Fault
{
    DiskFull,
    ReadOnly,
    Busy
};

// Runs sql on its own connection to file, which it opens and closes.
QStringList readRows(const QString &file, const QString &sql)
{
    // A fresh connection name on each call, so this helper never reuses or closes a connection the
    // code under test holds.
    const QString name = QUuid::createUuid().toString();
    QStringList result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Opened read-only, so checking a file can never change it.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        // A failure comes back as a single "<failed>" row, which then differs from any expected
        // rows rather than stopping the helper.
        if (!db.open() || !query.exec(sql))
            return {QStringLiteral("<failed> ") + sql + QLatin1Char(' ') +
                    query.lastError().text()};
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
            // A row's columns joined by '|', e.g. "2|乙|2".
            result << values.join(QLatin1Char('|'));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Every row of every table of the file, the autoincrement counters included.
QMap<QString, QStringList> snapshot(const QString &file)
{
    QMap<QString, QStringList> tables;
    // sqlite_master lists sqlite_sequence too, and ordering by rowid makes two unchanged files
    // give equal maps, so QCOMPARE catches any added, lost, reordered or renumbered row.
    for (const QString &name : readRows(file, "SELECT name FROM sqlite_master WHERE type='table'"))
        tables.insert(
            name, readRows(file, "SELECT * FROM " + TableNames::quote(name) + " ORDER BY rowid"));
    return tables;
}

// Another program's transaction on the file, held while this lives.
class LockHolder
{
public:
    // A zero busy timeout makes begin fail at once if someone else holds the file, so locked()
    // false means the file was already taken; the probe in busy_lockLetGoInTime relies on that.
    // The read after begin makes the transaction touch the file before locked() reports success.
    LockHolder(const QString &file, const QString &begin) : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QSqlQuery query(db);
        m_locked = db.open() && query.exec(begin) &&
                   query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && query.next();
    }
    // Rolls back whatever the holder began and closes the handle inside the block, so that no
    // handle is left when the connection name is removed.
    ~LockHolder()
    {
        {
            // false: look up the existing connection without opening it again.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool locked() const { return m_locked; }

private:
    QString m_name;
    bool m_locked = false;
};

// Another clerk's transaction on the server, holding the tables against writes (reads go on)
// while this lives.
class ServerLockHolder
{
public:
    // A ServerConnection of its own, so the lock belongs to a different session from the one under
    // test; each table name is quoted and prefixed with its schema.
    ServerLockHolder(const QString &database, const QString &schema, const QStringList &tables)
        : m_connection(TestServer::settings(database), {})
    {
        QSqlQuery query(m_connection.database());
        QStringList quoted;
        for (const QString &table : tables)
            quoted << schema + QLatin1Char('.') + TableNames::quote(table);
        // EXCLUSIVE mode blocks other sessions' writes but lets plain reads through; the lock
        // lasts until the destructor's ROLLBACK ends the transaction.
        m_locked = query.exec(QStringLiteral("BEGIN")) &&
                   query.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE")
                                  .arg(quoted.join(QLatin1Char(','))));
    }
    ~ServerLockHolder() { QSqlQuery(m_connection.database()).exec(QStringLiteral("ROLLBACK")); }
    bool locked() const { return m_locked; }

private:
    ServerConnection m_connection;
    bool m_locked = false;
};

// A non-empty layout; it differs from the empty one operation_failsCleanly saves first, so a save
// that got through would change the file's bytes.
QList<GridColumnLayout> someLayout()
{
    GridColumnLayout name;
    name.field = QStringLiteral("户名");
    name.width = 120;
    GridColumnLayout id;
    id.field = QStringLiteral("ID");
    id.width = 40;
    return {name, id};
}

struct Operation
{
    // Runs the operation; the error it threw, if any.
    std::function<void(Fixture &)> run;
    // False only for the layout save, which touches no database: its faults carry the file
    // system's wording, and no database lock stops it.
    bool writesDatabase = true;
    bool keepsTyped = false; // whether the edit must still be there after the failure
};

// Keyed by name, so the data-driven tests get one row per operation, in key order; each run throws
// AppError when it fails.
QMap<QString, Operation> operations()
{
    QMap<QString, Operation> all;
    all.insert("post edit", {[](Fixture &) {
                                 AccountTableModel model(Connection::accountsName());
                                 model.open(AccountTable);
                                 const int column = model.fieldIndex(QStringLiteral("户名"));
                                 // Takes the edit into the model as pending; nothing is written
                                 // until post.
                                 QVERIFY(model.setData(model.index(1, column), Typed));
                                 // A failed QVERIFY or QCOMPARE here only returns from the lambda;
                                 // the caller checks QTest::currentTestFailed() after run.
                                 try {
                                     model.post();
                                 } catch (const AppError &) {
                                     // The typed value stays for another try.
                                     QVERIFY(model.hasPending());
                                     QCOMPARE(model.value(1, column).toString(), Typed);
                                     // Rethrown so that the caller still checks the same error's
                                     // text and detail.
                                     throw;
                                 }
                             },
                             true, true});
    all.insert("new", {[](Fixture &) {
                   AccountRecords(Connection::accountsName(), "B01").createAccount();
               }});
    all.insert("copy", {[](Fixture &) {
                   // Account 2 has detail lines and a money setting, so the copy writes all three
                   // account tables.
                   AccountRecords(Connection::accountsName(), "B01").copyAccount(2);
               }});
    all.insert("delete", {[](Fixture &) {
                   AccountRecords(Connection::accountsName(), "B01").deleteAccount(2);
               }});
    all.insert("last bank", {[](Fixture &) {
                   // Writes the catalogue file rather than the accounts file, so the catalogue's
                   // lock and snapshot come into play.
                   DataSet(Connection::catalogueName())
                       .execute(Statements::updateLastBank(
                           SqlDialect::of(Connection::catalogueName()), "二行", "B02"));
               }});
    // Writes only the layout file under Config, which the disk-full and read-only mounts cover as
    // well.
    all.insert("layout save", {[](Fixture &fixture) {
                                   GridLayoutFile::save(fixture.path("Config/B01BasicInfo.ini"),
                                                        someLayout(), 18, 1);
                               },
                               false});
    return all;
}
} // namespace

class MachineFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    // A short busy timeout keeps each busy row quick; cleanup restores the default so that later
    // tests wait as usual.
    void init() { Connection::setBusyTimeout(300); }
    void cleanup() { Connection::setBusyTimeout(Connection::DefaultBusyTimeoutMs); }

    void classify_data();
    void classify();
    void operation_failsCleanly_data();
    void operation_failsCleanly();
    void busy_lockLetGoInTime_operationWaitsAndSucceeds();
    void serverBusy_operationFailsCleanly_data();
    void serverBusy_operationFailsCleanly();
    void serverBusy_lockLetGoInTime_operationWaitsAndSucceeds();
    void exclusiveLock_pageShowsBusyNotBlankRows();
    void readOnlyFiles_openForReadingAndSaySo();
};

void MachineFaultsTest::classify_data()
{
    // Each row gives a driver's native code and message, the kind expected and the user text
    // expected.
    QTest::addColumn<QString>("nativeCode");
    QTest::addColumn<QString>("databaseText");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    using K = AppError::Kind;
    QTest::newRow("full") << "13"
                          << "database or disk is full" << int(K::DiskFull)
                          << StoreFault::diskFullText();
    QTest::newRow("read-only") << "8"
                               << "attempt to write a readonly database" << int(K::ReadOnly)
                               << StoreFault::readOnlyText();
    QTest::newRow("busy") << "5"
                          << "database is locked" << int(K::Busy) << StoreFault::busyText();
    // 517 is an extended SQLite code for a locked database; it must classify like plain 5.
    QTest::newRow("busy, extended code")
        << "517"
        << "database is locked" << int(K::Busy) << StoreFault::busyText();
    QTest::newRow("table locked") << "6"
                                  << "database table is locked" << int(K::Busy)
                                  << StoreFault::busyText();
    // The missing table or column name is lifted out of the driver's message into the user text.
    QTest::newRow("no table") << "1"
                              << "no such table: 帐户_B07" << int(K::MissingObject)
                              << "找不到表 帐户_B07。";
    QTest::newRow("no column") << "1"
                               << "no such column: 余额" << int(K::MissingObject)
                               << "找不到列 余额。";
    QTest::newRow("no column named")
        << "1"
        << "table 帐户_B01 has no column named 备注" << int(K::MissingObject) << "找不到列 备注。";
    // 2067 is an extended constraint code; it must still read as refused.
    QTest::newRow("constraint") << "2067"
                                << "UNIQUE constraint failed: t.a" << int(K::Refused)
                                << StoreFault::refusedText();
    // The damaged text carries the file path that classify passes to fromSql.
    QTest::newRow("damaged") << "11"
                             << "database disk image is malformed" << int(K::Damaged)
                             << StoreFault::damagedText("/d/DATA/myDB.mdb");
    QTest::newRow("anything else")
        << "1"
        << "near \"x\": syntax error" << int(K::Other) << StoreFault::otherText();

    // A server's SQLSTATEs; some of them would read as SQLite codes taken as numbers.
    QTest::newRow("server, check") << "23514"
                                   << "ERROR:  new row violates check constraint" << int(K::Refused)
                                   << StoreFault::refusedText();
    // P0001 is no number at all, yet it must still map to a kind.
    QTest::newRow("server, trigger refuses")
        << "P0001"
        << "ERROR:  boom" << int(K::Refused) << StoreFault::refusedText();
    QTest::newRow("server, text not in the encoding")
        << "22021"
        << "ERROR:  invalid byte sequence" << int(K::Refused) << StoreFault::refusedText();
    QTest::newRow("server, other clerk's transaction")
        << "40001"
        << "ERROR:  could not serialize access" << int(K::Conflict) << StoreFault::conflictText();
    QTest::newRow("server, deadlock")
        << "40P01"
        << "ERROR:  deadlock detected" << int(K::Conflict) << StoreFault::conflictText();
    // A server's lock timeout maps to Busy, the same as SQLite's locked file.
    QTest::newRow("server, lock not had in time")
        << "55P03"
        << "ERROR:  canceling statement due to lock timeout" << int(K::Busy)
        << StoreFault::busyText();
    QTest::newRow("server, disk full")
        << "53100"
        << "ERROR:  could not extend file" << int(K::DiskFull) << StoreFault::diskFullText();
    QTest::newRow("server, no table")
        << "42P01"
        << "ERROR:  relation \"帐户_B07\" does not exist\nLINE 1: SELECT" << int(K::MissingObject)
        << "找不到表 帐户_B07。";
    QTest::newRow("server, no column")
        << "42703"
        << "ERROR:  column \"余额\" of relation \"帐户_B01\" does not exist"
        << int(K::MissingObject) << "找不到列 余额。";
    QTest::newRow("server, too many results") << "21000"
                                              << "ERROR:  more than one row returned by a subquery"
                                              << int(K::Other) << StoreFault::otherText();
    QTest::newRow("server, gone") << "57P01"
                                  << "FATAL:  terminating connection due to administrator command"
                                  << int(K::ConnectionLost) << StoreFault::connectionLostText();
    QTest::newRow("server, link broken") << "08006"
                                         << "ERROR:  connection failure" << int(K::ConnectionLost)
                                         << StoreFault::connectionLostText();
    // No SQLSTATE here: the lost connection is known only from the client's message.
    QTest::newRow("server, found broken by the client")
        << "" << "server closed the connection unexpectedly" << int(K::ConnectionLost)
        << StoreFault::connectionLostText();
    QTest::newRow("server, cancelled") << "57014"
                                       << "ERROR:  canceling statement due to user request"
                                       << int(K::Cancelled) << StoreFault::cancelledText();
    QTest::newRow("server, no right") << "42501"
                                      << "ERROR:  permission denied for table 帐户_B01"
                                      << int(K::NoPrivilege) << StoreFault::noPrivilegeText();
}

void MachineFaultsTest::classify()
{
    QFETCH(QString, nativeCode);
    QFETCH(QString, databaseText);
    QFETCH(int, kind);
    QFETCH(QString, text);
    // The native code is set as a driver would report it; the path given to fromSql matters only
    // for the damaged row.
    const QSqlError error(QStringLiteral("Unable to execute statement"), databaseText,
                          QSqlError::StatementError, nativeCode);
    const AppError classified = StoreFault::fromSql(error, "/d/DATA/myDB.mdb");
    QCOMPARE(int(classified.kind()), kind);
    QCOMPARE(classified.text(), text);
    // The driver's own words stay, as detail.
    QCOMPARE(classified.detail(), databaseText + " Unable to execute statement");
}

void MachineFaultsTest::operation_failsCleanly_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("fault");
    const QStringList names = operations().keys();
    for (const QString &name : names) {
        // Every operation crossed with every fault, e.g. "copy, disk full".
        QTest::addRow("%s, disk full", qPrintable(name)) << name << int(Fault::DiskFull);
        QTest::addRow("%s, read-only", qPrintable(name)) << name << int(Fault::ReadOnly);
        QTest::addRow("%s, busy", qPrintable(name)) << name << int(Fault::Busy);
    }
}

void MachineFaultsTest::operation_failsCleanly()
{
    if (Fixture::onServer())
        QSKIP("a local file's faults; the server's locks are in serverBusy_*");
    QFETCH(QString, operation);
    QFETCH(int, fault);
    const Operation op = operations().value(operation);
    // Only the busy rows can run without fault mounts.
    if (fault != int(Fault::Busy))
        VELMORA_REQUIRE_FAULT_MOUNTS();

    Fixture fixture;
    // Config must exist before it is mounted over or before a layout is saved into it.
    QDir().mkpath(fixture.path("Config"));
    QString why;
    std::unique_ptr<FaultMount> data, config;
    if (fault == int(Fault::DiskFull)) {
        // Small tmpfs mounts (256 KiB for data, 64 KiB for Config), which the fixture's files are
        // then written onto before they are filled.
        data = FaultMount::tmpfs(fixture.path("DATA"), 256 * 1024, &why);
        config = FaultMount::tmpfs(fixture.path("Config"), 64 * 1024, &why);
        QVERIFY2(data && config, qPrintable(why));
    }
    fixture.writeAccounts(Schema);
    fixture.writeCatalogue(CatalogueSchema);
    // An empty layout is saved first, so the file exists and its bytes can be compared afterwards.
    GridLayoutFile::save(fixture.path("Config/B01BasicInfo.ini"), {}, 18, 1);
    const QString accounts = fixture.path("DATA/myDB.mdb");
    const QString catalogue = fixture.path("DATA/BankSQL.MDB");
    const QString layout = fixture.path("Config/B01BasicInfo.ini");
    // Taken before any fault is set, to compare with the files after the operation.
    const auto accountsBefore = snapshot(accounts);
    const auto catalogueBefore = snapshot(catalogue);
    QFile layoutFile(layout);
    QVERIFY(layoutFile.open(QIODevice::ReadOnly));
    const QByteArray layoutBefore = layoutFile.readAll();
    layoutFile.close();

    std::unique_ptr<LockHolder> lockAccounts, lockCatalogue;
    QString expectedText, expectedDetail;
    switch (Fault(fault)) {
    case Fault::DiskFull:
        // Filled only after setup has written the files, so only the operation meets the full
        // disk.
        FaultMount::fill(fixture.path("DATA"));
        FaultMount::fill(fixture.path("Config"));
        expectedText = StoreFault::diskFullText();
        // Database writes carry SQLite's message, while the layout save carries the system's
        // no-space wording.
        expectedDetail = op.writesDatabase ? "database or disk is full" : "No space left on device";
        break;
    case Fault::ReadOnly:
        // Remounted read-only after setup; data and config are still empty here, since only
        // DiskFull sets them.
        data = FaultMount::readOnly(fixture.path("DATA"), &why);
        config = FaultMount::readOnly(fixture.path("Config"), &why);
        QVERIFY2(data && config, qPrintable(why));
        expectedText = StoreFault::readOnlyText();
        expectedDetail = op.writesDatabase ? "readonly database" : "is not writable";
        break;
    case Fault::Busy:
        // BEGIN IMMEDIATE takes each file's write lock, so writers under test wait the 300 ms busy
        // timeout and then fail.
        lockAccounts = std::make_unique<LockHolder>(accounts, "BEGIN IMMEDIATE");
        lockCatalogue = std::make_unique<LockHolder>(catalogue, "BEGIN IMMEDIATE");
        QVERIFY(lockAccounts->locked() && lockCatalogue->locked());
        // A file nobody locks is written as usual.
        expectedText = op.writesDatabase ? StoreFault::busyText() : QString();
        expectedDetail = "database is locked";
        break;
    }
    // Connects only after the fault is in place, so the connection meets the mount or lock from
    // the start.
    fixture.connect();

    std::optional<AppError> failure;
    try {
        op.run(fixture);
    } catch (const AppError &error) {
        failure = error;
    }
    // A check inside run already failed and returned; stop before the checks below.
    if (QTest::currentTestFailed())
        return;
    // Locks are let go and connections released before the files are read, so the checks below
    // open the files with no other connection holding them.
    lockAccounts.reset();
    lockCatalogue.reset();
    Connection::release(Connection::accountsName());
    Connection::release(Connection::catalogueName());

    // An empty expected text means the busy layout save, which must succeed.
    if (expectedText.isEmpty()) {
        QVERIFY2(!failure, failure ? qPrintable(failure->text() + " / " + failure->detail()) : "");
        return;
    }
    QVERIFY2(failure, "the operation did not fail");
    QCOMPARE(failure->text(), expectedText);
    QVERIFY2(failure->detail().contains(expectedDetail), qPrintable(failure->detail()));
    // Each file must be whole and unchanged, rows and counters alike, so that no partial write
    // outlived the failure.
    QCOMPARE(readRows(accounts, "PRAGMA integrity_check"), QStringList{"ok"});
    QCOMPARE(readRows(catalogue, "PRAGMA integrity_check"), QStringList{"ok"});
    QCOMPARE(snapshot(accounts), accountsBefore);
    QCOMPARE(snapshot(catalogue), catalogueBefore);
    QVERIFY(layoutFile.open(QIODevice::ReadOnly));
    // The layout file keeps its earlier bytes even though the save failed.
    QCOMPARE(layoutFile.readAll(), layoutBefore);
}

void MachineFaultsTest::busy_lockLetGoInTime_operationWaitsAndSucceeds()
{
    if (Fixture::onServer())
        QSKIP("a local file's lock");
    Fixture fixture;
    fixture.writeAccounts(Schema);
    const QString accounts = fixture.path("DATA/myDB.mdb");
    // Another program: the shell holds a write lock for a moment, then lets go.
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {accounts});
    QVERIFY2(shell.waitForStarted(), "sqlite3 is needed (scripts/install-deps)");
    // .timeout 5000 lets the shell wait for the lock itself; it then holds the write lock for 0.7
    // s and commits.
    shell.write(".timeout 5000\nBEGIN IMMEDIATE;\nUPDATE T_MoneyConfig SET 月费 = 月费;\n"
                ".shell sleep 0.7\nCOMMIT;\n.quit\n");
    shell.closeWriteChannel();
    shell.waitForBytesWritten();
    // Wait until the lock is really held.
    QElapsedTimer clock;
    clock.start();
    bool held = false;
    // Probes with a zero-timeout BEGIN IMMEDIATE until it fails, which means the shell now holds
    // the lock; gives up after 5 s.
    while (!held && clock.elapsed() < 5000) {
        {
            LockHolder probe(accounts, "BEGIN IMMEDIATE");
            held = !probe.locked();
        }
        if (!held)
            QThread::msleep(20); // let the shell in
    }
    QVERIFY(held);

    // Well over the shell's 0.7 s hold, so the copy waits the lock out instead of failing as busy.
    Connection::setBusyTimeout(5000);
    fixture.connect();
    const auto added = AccountRecords(Connection::accountsName(), "B01").copyAccount(2);
    QVERIFY(clock.elapsed() > 100);
    // The wait runs the event loop: the shell's end may have been seen already.
    QVERIFY(shell.state() == QProcess::NotRunning || shell.waitForFinished());
    // One copy, with its lines and money settings, nothing twice.
    QCOMPARE(added.number, 4);
    // Three accounts plus the copy make four, so the copy was written once.
    QCOMPARE(readRows(accounts, "SELECT count(*) FROM \"帐户_B01\""), QStringList{"4"});
    QCOMPARE(readRows(accounts, "SELECT count(*) FROM \"帐户明细_B01\" WHERE indexID = 4"),
             QStringList{"2"});
    QCOMPARE(readRows(accounts, "SELECT count(*) FROM T_MoneyConfig WHERE indexID = 4"),
             QStringList{"1"});
}

void MachineFaultsTest::exclusiveLock_pageShowsBusyNotBlankRows()
{
    if (Fixture::onServer())
        QSKIP("a local file's lock; a server's readers do not wait for writers");
    Fixture fixture;
    fixture.writeAccounts(Schema);
    fixture.connect();
    AccountTableModel model(Connection::accountsName());
    model.open(AccountTable);
    const int column = model.fieldIndex(QStringLiteral("户名"));
    {
        // BEGIN EXCLUSIVE keeps even readers out of the file, so the model cannot read its rows.
        LockHolder lock(fixture.path("DATA/myDB.mdb"), "BEGIN EXCLUSIVE");
        QVERIFY(lock.locked());
        // The cell shows the busy text rather than an empty value that could pass for real data.
        QCOMPARE(model.data(model.index(0, column)).toString(), StoreFault::busyText());
        QVERIFY(!model.isRowReadable(0));
        QCOMPARE(model.value(0, column), QVariant()); // no made-up value for an editor
    }
    // With the lock gone, retryUnreadable reads again the rows that had failed.
    model.retryUnreadable();
    QVERIFY(model.isRowReadable(0));
    QCOMPARE(model.data(model.index(0, column)).toString(), QStringLiteral("甲"));
}

void MachineFaultsTest::readOnlyFiles_openForReadingAndSaySo()
{
    if (Fixture::onServer())
        QSKIP("local files only");
    VELMORA_REQUIRE_FAULT_MOUNTS();
    Fixture fixture;
    fixture.writeAccounts(Schema);
    fixture.writeCatalogue(CatalogueSchema);
    QString why;
    // Only DATA is remounted; both database files live there, so both connections must open
    // read-only.
    auto data = FaultMount::readOnly(fixture.path("DATA"), &why);
    QVERIFY2(data, qPrintable(why));
    fixture.connect();
    QVERIFY(Connection::isReadOnly(Connection::accountsName()));
    QVERIFY(Connection::isReadOnly(Connection::catalogueName()));
    AccountTableModel model(Connection::accountsName());
    model.open(AccountTable);
    QCOMPARE(model.recordCount(), 3);
    QCOMPARE(model.text(2, QStringLiteral("户名")), QStringLiteral("丙"));
    // Nothing is taken that could never be posted.
    model.setReadOnly(true);
    const QModelIndex cell = model.index(2, model.fieldIndex(QStringLiteral("户名")));
    QVERIFY(!(model.flags(cell) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(cell, Typed));
    QVERIFY(!model.hasPending());
    // Released, unmounted and connected again, to check that read-only is judged anew at each
    // connect.
    Connection::release(Connection::accountsName());
    Connection::release(Connection::catalogueName());
    data.reset();
    fixture.connect();
    QVERIFY(!Connection::isReadOnly(Connection::accountsName()));
}

void MachineFaultsTest::serverBusy_operationFailsCleanly_data()
{
    QTest::addColumn<QString>("operation");
    const QStringList names = operations().keys();
    // One row per operation; the server has only the lock fault.
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void MachineFaultsTest::serverBusy_operationFailsCleanly()
{
    if (!Fixture::onServer())
        QSKIP("a server's locks; SQLite's are in operation_failsCleanly");
    QFETCH(QString, operation);
    const Operation op = operations().value(operation);
    Fixture fixture;
    QDir().mkpath(fixture.path("Config"));
    fixture.writeAccounts(Schema);
    fixture.writeCatalogue(CatalogueSchema);
    fixture.connect();
    const auto accountsBefore = TestTables::snapshot(Connection::accountsName());
    const auto catalogueBefore = TestTables::snapshot(Connection::catalogueName());

    std::optional<AppError> failure;
    {
        // Locks, from other sessions, every table the operations write in the accounts and
        // catalogue schemas.
        ServerLockHolder accounts(fixture.serverDatabase(), "accounts",
                                  {"帐户_B01", "帐户明细_B01", "T_MoneyConfig"});
        ServerLockHolder catalogue(fixture.serverDatabase(), "catalogue", {"T_LastBank"});
        QVERIFY(accounts.locked() && catalogue.locked());
        QElapsedTimer clock;
        clock.start();
        try {
            op.run(fixture);
        } catch (const AppError &error) {
            failure = error;
        }
        if (QTest::currentTestFailed())
            return;
        // Given up after the busy timeout, not waited for ever.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }
    // The layout save touches no table, so the locks must not stop it.
    if (!op.writesDatabase) {
        QVERIFY2(!failure, failure ? qPrintable(failure->text() + " / " + failure->detail()) : "");
        return;
    }
    QVERIFY2(failure, "the operation did not fail");
    QCOMPARE(failure->text(), StoreFault::busyText());
    // The server's lock-timeout wording shows that the busy timeout cut the wait short.
    QVERIFY2(failure->detail().contains("lock timeout"), qPrintable(failure->detail()));
    QCOMPARE(TestTables::snapshot(Connection::accountsName()), accountsBefore);
    QCOMPARE(TestTables::snapshot(Connection::catalogueName()), catalogueBefore);
}

void MachineFaultsTest::serverBusy_lockLetGoInTime_operationWaitsAndSucceeds()
{
    if (!Fixture::onServer())
        QSKIP("a server's locks; SQLite's are in busy_lockLetGoInTime_*");
    // Well over psql's 0.7 s hold, so the copy waits the lock out and succeeds.
    Connection::setBusyTimeout(5000);
    Fixture fixture;
    fixture.writeAccounts(Schema);
    fixture.connect();
    // Another clerk: psql holds a write lock for a moment, then lets go.
    const ServerSettings server = TestServer::settings(fixture.serverDatabase());
    QProcess psql;
    psql.start(QStringLiteral("psql"),
               {"-h", server.host, "-p", QString::number(server.port), "-U", server.user, "-d",
                server.name, "-c",
                "BEGIN; LOCK TABLE accounts.\"T_MoneyConfig\" IN EXCLUSIVE MODE; "
                "SELECT pg_sleep(0.7); COMMIT;"});
    QVERIFY2(psql.waitForStarted(), "psql is needed (scripts/install-deps)");
    QElapsedTimer clock;
    clock.start();
    bool held = false;
    while (!held && clock.elapsed() < 5000) {
        // Polls pg_locks until psql's ExclusiveLock on T_MoneyConfig is granted, for up to 5 s.
        held = TestDb::stored("SELECT count(*) FROM pg_locks l JOIN pg_class c ON c.oid = "
                              "l.relation WHERE c.relname = 'T_MoneyConfig' AND l.mode = "
                              "'ExclusiveLock' AND l.granted")
                   .toInt() == 1;
        if (!held)
            QThread::msleep(20);
    }
    QVERIFY(held);
    const auto added = AccountRecords(Connection::accountsName(), "B01").copyAccount(2);
    QVERIFY(clock.elapsed() > 100);
    // The wait may have run the event loop, which already saw psql end.
    QVERIFY(psql.state() == QProcess::NotRunning || psql.waitForFinished());
    // psql must exit cleanly, so its lock ended by the COMMIT and not by an error.
    QCOMPARE(psql.exitCode(), 0);
    // The copy is the fourth account, with two detail lines and one money setting, each written
    // once.
    QCOMPARE(added.number, 4);
    QCOMPARE(TestDb::rows("SELECT count(*) FROM \"帐户_B01\""), QStringList{"4"});
    QCOMPARE(TestDb::rows("SELECT count(*) FROM \"帐户明细_B01\" WHERE indexID = 4"),
             QStringList{"2"});
    QCOMPARE(TestDb::rows("SELECT count(*) FROM T_MoneyConfig WHERE indexID = 4"),
             QStringList{"1"});
}

VELMORA_FAULT_MOUNT_MAIN(MachineFaultsTest, QCoreApplication)

#include "tst_machinefaults.moc"
