// Times the day's snapshot of a large bank (100,000 accounts, 1,000,000 statement lines) as the
// running program takes it: the online copy on the program's own connections, stepped from the
// event loop of a shown window, beside `sqlite3 .backup` of the same files in the same run. The
// copy's quick_check is timed and printed apart; the window's longest wait between two ticks
// of a timer shows whether it kept answering.
#include "benchfolder.h"
#include "benchgoal.h"
#include "benchtiming.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/onlinesnapshot.h"
#include "store/paths.h"
#include "store/snapshotfolder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {
const int Accounts = 100000;
const int Lines = 1000000;
const int Rounds = 3;

void execSql(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql, sqlite3_errmsg(db));
}

// The bank's tables with their rows, and a small catalogue beside them.
void writeFiles(const QString &dir)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(dir + "/DATA/myDB.mdb").constData(), &db);
    execSql(db, "BEGIN");
    execSql(db, "CREATE TABLE \"帐户_B99\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID "
                "INTEGER, 户名 TEXT, 账号 TEXT, 开户行 TEXT, 开户日期 DATETIME, 余额 CURRENCY, "
                "备注 TEXT)");
    execSql(db, "CREATE TABLE \"帐户明细_B99\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID "
                "INTEGER, 日期 DATETIME, 摘要 TEXT, 金额 CURRENCY, 余额 CURRENCY)");
    execSql(db, "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, F_BankCode "
                "TEXT, indexID INTEGER)");
    const QByteArray accounts =
        QStringLiteral("INSERT INTO \"帐户_B99\" (indexID, 户名, 账号, 开户行, 开户日期, 余额, "
                       "备注) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                       "WHERE x < %1) SELECT x, '客户' || x, printf('62880%014d', x), '第' || "
                       "(x % 37) || '支行', '2019-05-01T09:30:00', x * 7.5, '' FROM n")
            .arg(Accounts)
            .toUtf8();
    execSql(db, accounts.constData());
    const QByteArray lines =
        QStringLiteral("INSERT INTO \"帐户明细_B99\" (indexID, 日期, 摘要, 金额, 余额) WITH "
                       "RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < %1 - "
                       "1) SELECT x % %2 + 1, '2020-03-01T10:00:00', '摘要' || x, x * 0.01, "
                       "x * 0.5 FROM n")
            .arg(Lines)
            .arg(Accounts)
            .toUtf8();
    execSql(db, lines.constData());
    execSql(db, "CREATE INDEX ix_lines ON \"帐户明细_B99\" (indexID)");
    execSql(db, "COMMIT");
    sqlite3_close(db);
    sqlite3_open(QFile::encodeName(dir + "/DATA/BankSQL.MDB").constData(), &db);
    execSql(db, "CREATE TABLE T_Menu (ID INTEGER PRIMARY KEY, 名称 TEXT, 图片 BLOB)");
    execSql(db, "INSERT INTO T_Menu (名称, 图片) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                "SELECT x + 1 FROM n WHERE x < 200) SELECT '栏目' || x, randomblob(20000) FROM n");
    sqlite3_close(db);
}

double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
           usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

// sqlite3's own shell copying both files, as a user of the bare library would.
Span shellBackup(const QString &dir, const QString &target)
{
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    QElapsedTimer clock;
    clock.start();
    const double cpu = childrenCpuMs();
    for (const char *name : {"myDB.mdb", "BankSQL.MDB"}) {
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"),
                    {dir + "/DATA/" + name,
                     QStringLiteral(".backup '%1/%2'").arg(target, QLatin1String(name))});
        if (!shell.waitForFinished(600000) || shell.exitCode() != 0)
            qFatal("sqlite3 .backup failed: %s", shell.readAllStandardError().constData());
    }
    return {clock.nsecsElapsed() / 1e6, childrenCpuMs() - cpu};
}

struct Gap
{
    double wall = 0; // the longest wait between two ticks
    double cpu = 0;  // the most processor time the thread spent between two ticks
};

// A timer ticking every 5 ms in the event loop, watching how long it waits for its turn.
class Ticker
{
public:
    Ticker()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double cpu = threadCpuMs();
            m_gap.wall = std::max(m_gap.wall, m_sinceTick.nsecsElapsed() / 1e6);
            m_gap.cpu = std::max(m_gap.cpu, cpu - m_cpuAtTick);
            m_sinceTick.restart();
            m_cpuAtTick = cpu;
        });
    }
    void start()
    {
        m_sinceTick.start();
        m_cpuAtTick = threadCpuMs();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    Gap gap() const { return m_gap; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    double m_cpuAtTick = 0;
    Gap m_gap;
};

struct ProgramRun
{
    Span copy;
    Span check;
    Gap gap;
};

// The snapshot as the program takes it, with a timer ticking in the same event loop.
ProgramRun programSnapshot(const QString &dir)
{
    ProgramRun run;
    Ticker ticker;
    OnlineSnapshot snapshot(dir, Snapshot::Kind::Daily, OnlineSnapshot::Source::ProgramConnections);
    QEventLoop loop;
    QElapsedTimer clock;
    double cpu = 0;
    QObject::connect(&snapshot, &OnlineSnapshot::copied, [&] {
        run.copy = {clock.nsecsElapsed() / 1e6, threadCpuMs() - cpu};
        clock.restart();
    });
    QObject::connect(&snapshot, &OnlineSnapshot::finished, [&](bool ok) {
        if (!ok)
            qFatal("snapshot failed: %s", qPrintable(snapshot.error()));
        // The copy counts until it is on the disk, as sqlite3's own copy does.
        run.copy.wall += snapshot.writeMs();
        run.check = {clock.nsecsElapsed() / 1e6 - snapshot.writeMs(), 0};
        loop.quit();
    });
    clock.start();
    cpu = threadCpuMs();
    ticker.start();
    snapshot.start();
    loop.exec();
    ticker.stop();
    run.gap = ticker.gap();
    QDir(snapshot.result().path).removeRecursively();
    return run;
}

// The same timer in an idle event loop for as long: what the busy machine alone costs it.
Gap idleGap(double ms)
{
    Ticker ticker;
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    ticker.start();
    loop.exec();
    return ticker.gap();
}

// The copy's processor time is the window thread's alone (writing out is the worker's), so the
// wall-clock ratio is the one judged.
void printLine(const char *what, const Span &span, const Span &reference, double goal)
{
    const double wall = span.wall / reference.wall;
    std::printf("%-44s %8.0f ms (window thread cpu %4.0f) vs %8.0f ms (sqlite3 cpu %4.0f): %.2fx  "
                "%s\n",
                what, span.wall, span.cpu, reference.wall, reference.cpu, wall,
                goalText(goal, goalVerdict(wall, goal)).constData());
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    refuseMessages();
    QTemporaryDir dir;
    makeProgramFolder(dir.path());
    writeFiles(dir.path());
    Paths::setBaseDir(dir.path());
    for (const QString &name : {Connection::accountsName(), Connection::catalogueName()})
        Connection::create(name);
    Connection::configure(Connection::accountsName(),
                          ConnectionString::build(dir.path() + '/', "DATA\\myDB.mdb", {}));
    Connection::configure(Connection::catalogueName(),
                          ConnectionString::build(dir.path() + '/', "DATA\\BankSQL.MDB", {}));
    std::printf("files: %.0f MB\n", (QFileInfo(dir.path() + "/DATA/myDB.mdb").size() +
                                     QFileInfo(dir.path() + "/DATA/BankSQL.MDB").size()) /
                                        1048576.0);

    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("快照进行中")));
    window.resize(800, 600);
    window.show();
    QCoreApplication::processEvents();

    QList<Span> references, copies, checks;
    Gap longest;
    Gap idle;
    for (int round = 0; round < Rounds; ++round) {
        references << shellBackup(dir.path(), dir.path() + "/reference");
        const ProgramRun run = programSnapshot(dir.path());
        copies << run.copy;
        checks << run.check;
        longest.wall = std::max(longest.wall, run.gap.wall);
        longest.cpu = std::max(longest.cpu, run.gap.cpu);
        const Gap alone = idleGap(run.copy.wall + run.check.wall);
        idle.wall = std::max(idle.wall, alone.wall);
    }
    const Span reference = median(references);
    printLine("snapshot copy beside sqlite3 .backup", median(copies), reference, 1.5);
    std::printf("%-44s %8.0f ms (quick_check of the copy, on its own thread; no goal)\n",
                "snapshot check", median(checks).wall);
    std::printf(
        "%-44s %8.1f ms (cpu %5.1f; idle loop %5.1f ms)  %s\n",
        "longest gap between timer ticks meanwhile", longest.wall, longest.cpu, idle.wall,
        goalText(50, goalVerdict(longest.wall / 50, longest.cpu / 50, 1), " ms").constData());
    Connection::release(Connection::accountsName());
    Connection::release(Connection::catalogueName());
    return 0;
}
