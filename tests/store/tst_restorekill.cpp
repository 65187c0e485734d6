/*
 * Runs as two programs. With a flag, main starts a child that restores a snapshot or takes one and
 * then sleeps until it is killed; without one, it runs the tests. Each test first times one
 * unkilled run and then has KillHarness start children and kill them at random moments up to 2.5
 * times that length. After each kill, settledProblem runs InterruptedImport::settle the way the
 * next start would, then looks for swap and partial leftovers and checks every snapshot. The
 * restore test also requires both files to carry the same marker, old or now. The snapshot test
 * requires both data files to be unchanged. Between rounds the folder is reset, so every round
 * starts from the same state.
 */
#include "fixture.h"
#include "killharness.h"
#include "store/apperror.h"
#include "store/interruptedimport.h"
#include "store/onlinesnapshot.h"
#include "store/snapshotcheck.h"
#include "store/snapshotfolder.h"
#include "store/snapshotrestore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>

namespace {
// The child's arguments must match the checks in main: the restore flag with a root and a snapshot
// name, and the snapshot flag with a root only.
const char RestoreFlag[] = "--restore-then-wait";
const char SnapshotFlag[] = "--snapshot-then-wait";
const QString Files[] = {QStringLiteral("myDB.mdb"), QStringLiteral("BankSQL.MDB")};

// Both files hold a marker and enough rows for a copy to take a moment.
void writeFiles(const QString &root, const QString &marker)
{
    QDir(root).mkpath(QStringLiteral("DATA"));
    for (const QString &name : Files) {
        const QString path = root + QStringLiteral("/DATA/") + name;
        // The old file is removed first, so the script starts on an empty path rather than on the
        // previous round's tables.
        QFile::remove(path);
        // 40000 rows of padded text make a copy take long enough for kills to land partway
        // through.
        Fixture::runScript(
            path,
            QStringLiteral("CREATE TABLE marker (v TEXT);\nINSERT INTO marker VALUES ('%1');\n"
                           "CREATE TABLE bulk (x INTEGER, t TEXT);\n"
                           "INSERT INTO bulk WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                           "SELECT x + 1 FROM n WHERE x < 40000) SELECT x, printf('%06d "
                           "行的文字，占些地方', x) FROM n;\n")
                .arg(marker));
    }
}

QString markerOf(const QString &path)
{
    QString value;
    {
        // A connection of its own, opened read-only, so checking a file cannot change it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "kill-check");
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        // Any failure to open, query or find a row gives "unreadable". That matches neither "now"
        // nor "old", so a damaged file fails the round.
        value = db.open() && query.exec(QStringLiteral("SELECT v FROM marker")) && query.next()
                    ? query.value(0).toString()
                    : QStringLiteral("unreadable");
    }
    // The database and the query go out of scope in the block above before the connection is
    // removed, so no handle still uses it.
    QSqlDatabase::removeDatabase("kill-check");
    return value;
}

// What every kill must leave once the next start has settled the folder.
QString settledProblem(const QString &root)
{
    try {
        // An AppError from settling becomes the round's problem, with its text.
        InterruptedImport::settle(root);
    } catch (const AppError &error) {
        return error.text();
    }
    // Collects *.swap-new files in DATA and *.partial folders in backups, including hidden ones.
    // Any of these left after settling fails the round.
    const QStringList leftovers =
        QDir(root + QStringLiteral("/DATA")).entryList({QStringLiteral("*.swap-new")}) +
        QDir(root + QStringLiteral("/backups"))
            .entryList({QStringLiteral("*.partial")}, QDir::Dirs | QDir::Hidden);
    if (!leftovers.isEmpty())
        return QStringLiteral("left behind: %1").arg(leftovers.join(QLatin1Char(' ')));
    // Every snapshot still listed must pass SnapshotCheck. An empty result means the folder
    // settled into a good state.
    for (const Snapshot &snapshot : SnapshotFolder(root).list()) {
        const QString problem = SnapshotCheck::check(snapshot.path).problem;
        if (!problem.isEmpty())
            return QStringLiteral("snapshot %1: %2").arg(snapshot.name, problem);
    }
    return {};
}

[[noreturn]] void waitToBeKilled()
{
    // Sleeps forever, so the only way out is the kill.
    for (;;)
        QThread::sleep(1);
}

int restoreThenWait(const QString &root, const QString &name)
{
    try {
        const Snapshot snapshot = SnapshotFolder(root).find(name);
        // Ready is announced after the snapshot is found and before the check, the before-restore
        // snapshot and the swap.
        KillHarness::announceReady();
        SnapshotRestore::check(snapshot);
        // A before-restore snapshot is taken and handed to swapIn, as in the unkilled run the test
        // times.
        OnlineSnapshot before(root, Snapshot::Kind::BeforeRestore,
                              OnlineSnapshot::Source::OwnConnections);
        SnapshotRestore(root).swapIn(snapshot, before.runToEnd(), [] {});
    } catch (const AppError &error) {
        // Failures print their text to stderr and exit with 1 rather than waiting.
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    waitToBeKilled();
}

int snapshotThenWait(const QString &root)
{
    try {
        KillHarness::announceReady();
        OnlineSnapshot(root, Snapshot::Kind::Manual, OnlineSnapshot::Source::OwnConnections)
            .runToEnd();
    } catch (const AppError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    waitToBeKilled();
}

void removeSnapshotsBut(const QString &root, const QString &kept)
{
    for (const Snapshot &snapshot : SnapshotFolder(root).list()) {
        if (snapshot.name != kept)
            QDir(snapshot.path).removeRecursively();
    }
}

qint64 microsecondsOf(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    // Nanoseconds divided by 1000 give microseconds.
    return clock.nsecsElapsed() / 1000;
}
} // namespace

class TestRestoreKill : public QObject
{
    Q_OBJECT

private slots:
    void restore_killedAtAnyMoment_leavesOldOrRestoredNeverAMix();
    void snapshot_killedAtAnyMoment_leavesDataAndWholeSnapshotsOnly();
};

void TestRestoreKill::restore_killedAtAnyMoment_leavesOldOrRestoredNeverAMix()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFiles(root, QStringLiteral("old"));
    const Snapshot old =
        OnlineSnapshot(root, Snapshot::Kind::Manual, OnlineSnapshot::Source::OwnConnections)
            .runToEnd();
    writeFiles(root, QStringLiteral("now"));
    // One restore unkilled, to spread the kill moments over its length.
    const qint64 restoreUs = microsecondsOf([&] {
        OnlineSnapshot before(root, Snapshot::Kind::BeforeRestore,
                              OnlineSnapshot::Source::OwnConnections);
        SnapshotRestore(root).swapIn(old, before.runToEnd(), [] {});
    });
    // The unkilled restore must have brought back the old marker before any kill is tried.
    QCOMPARE(markerOf(root + QStringLiteral("/DATA/myDB.mdb")), QStringLiteral("old"));
    // Removing every snapshot except old and writing now again resets the folder to the state each
    // round starts from.
    removeSnapshotsBut(root, old.name);
    writeFiles(root, QStringLiteral("now"));

    KillHarness::Options options;
    // For example, a restore timed at 40000 microseconds gives kill moments up to 100000.
    options.maxDelayUs = int(restoreUs * 25 / 10); // the child starts slower than a warm run
    options.rounds = 60;
    options.budgetMs = 15000;
    // before counts kills that left the now data, and after counts kills that left the restored
    // old data.
    int before = 0;
    int after = 0;
    const KillHarness::Result result = KillHarness::run(
        {QLatin1String(RestoreFlag), root, old.name}, options, [&](int) -> QString {
            if (const QString problem = settledProblem(root); !problem.isEmpty())
                return problem;
            const QString accounts = markerOf(root + QStringLiteral("/DATA/myDB.mdb"));
            const QString catalogue = markerOf(root + QStringLiteral("/DATA/BankSQL.MDB"));
            // The two files must carry the same marker, and that marker must be now or old. Any
            // mix or unreadable file fails the round.
            if (accounts != catalogue ||
                (accounts != QStringLiteral("now") && accounts != QStringLiteral("old")))
                return QStringLiteral("accounts %1, catalogue %2").arg(accounts, catalogue);
            ++(accounts == QStringLiteral("now") ? before : after);
            removeSnapshotsBut(root, old.name);
            // After a completed restore, now is written again so the next round has data to
            // restore over.
            if (accounts == QStringLiteral("old"))
                writeFiles(root, QStringLiteral("now"));
            return {};
        });
    QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    // The seed is printed so a failing run's kill moments can be repeated.
    qInfo("%d rounds: %d before, %d after (seed %u)", result.rounds, before, after, result.seed);
}

void TestRestoreKill::snapshot_killedAtAnyMoment_leavesDataAndWholeSnapshotsOnly()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFiles(root, QStringLiteral("now"));
    const qint64 snapshotUs = microsecondsOf([&] {
        OnlineSnapshot(root, Snapshot::Kind::Manual, OnlineSnapshot::Source::OwnConnections)
            .runToEnd();
    });
    // Clears the snapshot made by the timing run, so the rounds start with none.
    removeSnapshotsBut(root, {});

    KillHarness::Options options;
    options.maxDelayUs = int(snapshotUs * 25 / 10);
    options.rounds = 60;
    options.budgetMs = 15000;
    int whole = 0;
    const KillHarness::Result result =
        KillHarness::run({QLatin1String(SnapshotFlag), root}, options, [&](int) -> QString {
            if (const QString problem = settledProblem(root); !problem.isEmpty())
                return problem;
            // A snapshot may only read the data files. Both must still carry now.
            for (const QString &name : Files) {
                if (markerOf(root + QStringLiteral("/DATA/") + name) != QStringLiteral("now"))
                    return QStringLiteral("%1 changed by a snapshot").arg(name);
            }
            // Snapshots that survive settling have passed the check, so they are counted as whole.
            whole += int(SnapshotFolder(root).list().size());
            removeSnapshotsBut(root, {});
            return {};
        });
    QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    qInfo("%d rounds: %d whole snapshots (seed %u)", result.rounds, whole, result.seed);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // argc of 4 means the program, the flag, the root and the snapshot name. argc of 3 means the
    // program, the flag and the root.
    if (argc == 4 && qstrcmp(argv[1], RestoreFlag) == 0)
        return restoreThenWait(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && qstrcmp(argv[1], SnapshotFlag) == 0)
        return snapshotThenWait(QString::fromLocal8Bit(argv[2]));
    // Without a child flag, the process runs the tests.
    TestRestoreKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_restorekill.moc"
