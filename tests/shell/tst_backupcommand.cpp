/*
 * Runs the program's backup command-line options in a child process through CommandRun, and checks
 * their exit codes, output and effect on a temporary data folder. writeMarker rebuilds both
 * database files with a one-row table holding a marker text, and markerOf reads that marker back
 * from myDB.mdb. take makes snapshots directly, so each test can set up backups before invoking
 * the command. The tests cover listing order and fields, restoring and undoing a restore, refusals
 * that change nothing, and the help and usage errors.
 */
#include "commandrun.h"
#include "fixture.h"
#include "store/datalock.h"
#include "store/onlinesnapshot.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {
using Outcome = CommandRun;

Outcome runProgram(const QStringList &arguments)
{
    return CommandRun::of(arguments);
}

// Removes each file first so runScript creates it anew with only the marker row. Both file names
// get the same content.
void writeMarker(const QString &root, const QString &marker)
{
    for (const QString &name : {QStringLiteral("myDB.mdb"), QStringLiteral("BankSQL.MDB")}) {
        const QString path = root + QStringLiteral("/DATA/") + name;
        QFile::remove(path);
        Fixture::runScript(path,
                           QStringLiteral("CREATE TABLE \"帐户_B01\" (indexID INTEGER, 户名 "
                                          "TEXT);\nINSERT INTO \"帐户_B01\" VALUES (1, '%1');\n")
                               .arg(marker));
    }
}

// The connection and query live in an inner scope so they are destroyed before removeDatabase,
// which would otherwise warn that the connection is still in use. Returns an empty string when the
// file, table or row is missing.
QString markerOf(const QString &root)
{
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "peek");
        db.setDatabaseName(root + QStringLiteral("/DATA/myDB.mdb"));
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("SELECT 户名 FROM \"帐户_B01\"")) &&
            query.next())
            value = query.value(0).toString();
    }
    QSqlDatabase::removeDatabase("peek");
    return value;
}

// Runs the snapshot to completion on the test's own connections before returning it.
Snapshot take(const QString &root, Snapshot::Kind kind)
{
    return OnlineSnapshot(root, kind, OnlineSnapshot::Source::OwnConnections).runToEnd();
}
} // namespace

class TestBackupCommand : public QObject
{
    Q_OBJECT

private slots:
    void listBackups_printsOneTabSeparatedLineEachNewestFirst();
    void restoreBackup_bringsItBackAfterASnapshotOfThePresent();
    void restoreBackup_refusals_exitOneChangingNothing_data();
    void restoreBackup_refusals_exitOneChangingNothing();
    void help_namesBothOptions();
};

void TestBackupCommand::listBackups_printsOneTabSeparatedLineEachNewestFirst()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("DATA"));
    writeMarker(dir.path(), QStringLiteral("一"));
    // With no snapshots, the listing exits 0, prints nothing on standard output and reports on
    // standard error.
    const Outcome empty = runProgram({"--list-backups", "--data", dir.path()});
    QCOMPARE(empty.exitCode, 0);
    QVERIFY(empty.out.isEmpty());
    QVERIFY2(empty.err.contains(QStringLiteral("没有备份")), qPrintable(empty.err));

    const Snapshot daily = take(dir.path(), Snapshot::Kind::Daily);
    QThread::msleep(1100); // names are to the second
    const Snapshot manual = take(dir.path(), Snapshot::Kind::Manual);
    const Outcome listed = runProgram({"--list-backups", "--data", dir.path()});
    QVERIFY2(listed.exitCode == 0, qPrintable(listed.err));
    // Newest first, so the manual snapshot taken 1.1 s later comes before the daily one. Each line
    // holds name, ISO time, kind label, size in bytes and path.
    const QStringList lines = listed.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QList<std::pair<Snapshot, QString>> expected{{manual, QStringLiteral("手动")},
                                                       {daily, QStringLiteral("每日")}};
    for (int i = 0; i < 2; ++i) {
        const QStringList fields = lines.at(i).split('\t');
        QCOMPARE(fields.size(), 5);
        const Snapshot &snapshot = expected.at(i).first;
        QCOMPARE(fields.at(0), snapshot.name);
        const QDateTime time = QDateTime::fromString(fields.at(1), Qt::ISODate);
        QVERIFY2(time.isValid(), qPrintable(fields.at(1)));
        // Allows one second of difference between the listed time and the snapshot's recorded
        // time.
        QVERIFY(qAbs(time.secsTo(snapshot.time)) <= 1);
        QCOMPARE(fields.at(2), expected.at(i).second);
        QCOMPARE(fields.at(3).toLongLong(), snapshot.size);
        // Compares canonical paths, so an equivalent but differently written path still matches.
        QCOMPARE(QFileInfo(fields.at(4)).canonicalFilePath(),
                 QFileInfo(snapshot.path).canonicalFilePath());
    }
}

void TestBackupCommand::restoreBackup_bringsItBackAfterASnapshotOfThePresent()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("DATA"));
    writeMarker(dir.path(), QStringLiteral("早先"));
    const Snapshot old = take(dir.path(), Snapshot::Kind::Daily);
    writeMarker(dir.path(), QStringLiteral("现在"));

    // The name is passed as a separate argument here and in the --restore-backup=name form below,
    // so both forms are exercised.
    const Outcome restored = runProgram({"--restore-backup", old.name, "--data", dir.path()});
    QVERIFY2(restored.exitCode == 0, qPrintable(restored.err));
    QVERIFY2(restored.out.contains(old.name), qPrintable(restored.out));
    QCOMPARE(markerOf(dir.path()), QStringLiteral("早先"));

    // The present went into a 恢复前 snapshot, which restores in its turn.
    const Outcome listed = runProgram({"--list-backups", "--data", dir.path()});
    const QStringList first = listed.out.split('\n').first().split('\t');
    QCOMPARE(first.value(2), QStringLiteral("恢复前"));
    // The newest entry must be the 恢复前 snapshot of the present, and restoring it brings back the
    // later marker.
    const Outcome back = runProgram({"--restore-backup=" + first.first(), "--data", dir.path()});
    QVERIFY2(back.exitCode == 0, qPrintable(back.err));
    QCOMPARE(markerOf(dir.path()), QStringLiteral("现在"));
}

void TestBackupCommand::restoreBackup_refusals_exitOneChangingNothing_data()
{
    QTest::addColumn<QString>("name"); // empty: the snapshot the test made
    QTest::addColumn<bool>("programRuns");
    QTest::addColumn<QString>("reason");
    QTest::newRow("while the program runs") << QString() << true << QStringLiteral("请先退出程序");
    QTest::newRow("no such snapshot") << QStringLiteral("20000101-000000-manual") << false
                                      << QStringLiteral("没有名为 20000101-000000-manual 的备份");
    QTest::newRow("a path for a name")
        << QStringLiteral("../DATA") << false << QStringLiteral("没有名为 ../DATA 的备份");
}

void TestBackupCommand::restoreBackup_refusals_exitOneChangingNothing()
{
    QFETCH(QString, name);
    QFETCH(bool, programRuns);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("DATA"));
    writeMarker(dir.path(), QStringLiteral("早先"));
    const Snapshot old = take(dir.path(), Snapshot::Kind::Manual);
    writeMarker(dir.path(), QStringLiteral("现在"));
    DataLock program(dir.path(), DataLock::Role::Program);
    // Holding the program's lock makes the command refuse as if the program were running.
    if (programRuns)
        QVERIFY(program.tryLock());
    const Outcome refused =
        runProgram({"--restore-backup", name.isEmpty() ? old.name : name, "--data", dir.path()});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(reason), qPrintable(refused.err));
    QCOMPARE(markerOf(dir.path()), QStringLiteral("现在"));
    // The backups folder must still hold only the test's snapshot, so a refusal takes no snapshot
    // of the present either.
    QCOMPARE(QDir(dir.filePath("backups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{old.name});
}

void TestBackupCommand::help_namesBothOptions()
{
    const Outcome help = runProgram({"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains(QStringLiteral("--list-backups")));
    QVERIFY(help.out.contains(QStringLiteral("--restore-backup 名称")));
    // A data folder given without either action exits 2 and names the option that is missing.
    const Outcome alone = runProgram({"--data", "/tmp"});
    QCOMPARE(alone.exitCode, 2);
    QVERIFY2(alone.err.contains(QStringLiteral("--restore-backup")), qPrintable(alone.err));
}

QTEST_GUILESS_MAIN(TestBackupCommand)

#include "tst_backupcommand.moc"
