// The server under load: four clerks, each a process of its own (this program again with
// --clerk), doing a mixed stream (open the bank, find, edit and save, new, copy of an account with
// 1,000 lines, delete) for a while on a bank of 100,000 accounts, beside one clerk alone doing the
// same in the same run. The server is restarted once while the four work: each carries on by
// itself. Afterwards every number is unique and every save a clerk was told of is stored.
#include "benchfolder.h"
#include "benchserver.h"
#include "store/accountrecords.h"
#include "store/accounttablemodel.h"
#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/paths.h"
#include "widgets/velmoraapplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
// Bank code passed to every AccountRecords and written into each T_MoneyConfig row by schema().
const QString Bank = QStringLiteral("B01");
const QString List = QStringLiteral("帐户_B01");
constexpr int Accounts = 100000;
constexpr int LinesPerSource = 1000;
constexpr int Sources = 8; // accounts 1..8 own 1,000 lines each: what 复制 copies
// The operation kinds a clerk logs with a time. printPhase reports them in this order, and
// runPhase counts a log line as an operation only when its first word is one of these, so
// "numbered", "saved", "error" and "done" stay apart.
const QStringList Kinds = {"open", "find", "save", "new", "copy", "delete"};

// Statements are separated by ";\n", which writeBank splits on, so no statement may contain that
// pair itself. %2 is 8,000 lines and each gets indexID 1 + x % 8: x = 8 gives 1 and x = 9 gives 2,
// so accounts 1..8 each get exactly 1,000 lines.
QString schema()
{
    return QStringLiteral(
               "CREATE TABLE \"帐户_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID INTEGER, "
               "户名 TEXT, 余额 CURRENCY, 备注 TEXT);\n"
               "INSERT INTO \"帐户_B01\" (indexID, 户名, 余额, 备注) WITH RECURSIVE n(x) AS "
               "(SELECT 1 "
               "UNION ALL SELECT x + 1 FROM n WHERE x < %1) SELECT x, '户' || x, x * 1.25, 's' || "
               "x "
               "FROM n;\n"
               "CREATE TABLE \"帐户明细_B01\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, indexID "
               "INTEGER, 摘要 TEXT, 金额 CURRENCY);\n"
               "CREATE INDEX ix_lines ON \"帐户明细_B01\" (indexID);\n"
               "INSERT INTO \"帐户明细_B01\" (indexID, 摘要, 金额) WITH RECURSIVE n(x) AS (SELECT "
               "1 "
               "UNION ALL SELECT x + 1 FROM n WHERE x < %2) SELECT 1 + x % %3, 'line' || x, x FROM "
               "n;\n"
               "CREATE TABLE T_MoneyConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, F_BankCode TEXT, "
               "indexID INTEGER, 月费 CURRENCY);\n"
               "INSERT INTO T_MoneyConfig (F_BankCode, indexID, 月费) WITH RECURSIVE n(x) AS "
               "(SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) SELECT 'B01', x, 1 FROM n;\n")
        .arg(Accounts)
        .arg(LinesPerSource * Sources)
        .arg(Sources);
}

// The connection lives in an inner block so its handle is gone before removeDatabase runs; Qt
// complains when a connection is removed while a QSqlDatabase still refers to it. Any failed
// statement stops the program through qFatal.
void writeBank(const QString &path)
{
    const QString name = QStringLiteral("bench-make");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot create %s", qPrintable(path));
        for (const QString &sql : schema().split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
            QSqlQuery query(db);
            if (!query.exec(sql))
                qFatal("%s", qPrintable(sql));
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// One clerk's stream until the time is up. Each line of its log is one outcome: "<kind> <ms>"
// for an operation done, "saved <key> <value>" for every save it was told of, "error <kind>"
// for a message a clerk would have read.
class Clerk
{
public:
    // The seed depends on the id, so each clerk draws its own stream and a rerun repeats it: id 0
    // seeds 1 and id 1 seeds 7920.
    Clerk(int id, QTextStream &log) : m_id(id), m_log(log), m_random(quint32(id) * 7919u + 1) {}

    void run(int milliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        // The time is checked only between operations, so a clerk can run past its limit by one
        // operation.
        while (clock.elapsed() < milliseconds) {
            try {
                // The first pass always opens, because there is no model yet. After that, one pass
                // in 20 reopens before acting.
                if (!m_model || m_random.bounded(20) == 0) {
                    timed("open", [this] {
                        m_model = std::make_unique<AccountTableModel>(Connection::accountsName());
                        m_model->open(List);
                    });
                }
                act();
            } catch (const AppError &error) {
                // The kind is written as its number; main finds conflicts by the prefix "error
                // <number>". The text may hold spaces, so runPhase keeps the whole line.
                m_log << "error " << int(error.kind()) << ' ' << error.text() << '\n';
                // Drops any edit the failed operation left pending on the model, so the next save
                // starts clean.
                if (m_model)
                    m_model->cancel();
                // A server that is away for a moment (a restart): the clerk tries again.
                if (error.kind() == AppError::Kind::ConnectionLost ||
                    error.kind() == AppError::Kind::Unreachable)
                    QThread::msleep(200);
            }
        }
        m_log << "done\n";
    }

private:
    // The time is logged only when work returns. An operation that throws leaves no timing line
    // and shows up as an error line instead.
    template <typename Work> void timed(const char *kind, Work work)
    {
        QElapsedTimer clock;
        clock.start();
        work();
        m_log << kind << ' ' << clock.nsecsElapsed() / 1.0e6 << '\n';
    }

    void act()
    {
        // Out of 20 draws: 0..2 find, 3..13 save, 14..16 new, 17..18 copy and 19 delete. Saves are
        // therefore 11 in 20 of the mix.
        const int choice = int(m_random.bounded(20));
        AccountRecords records(Connection::accountsName(), Bank);
        if (choice < 3) {
            // A number below Accounts with a 9 appended, for example 4213 becomes "42139".
            const QString text = QString::number(m_random.bounded(Accounts)) + QLatin1Char('9');
            timed("find", [&] { m_model->find(text, {m_model->fieldIndex("户名")}, -1); });
        } else if (choice < 14) {
            save();
        } else if (choice < 17) {
            timed("new", [&] { added(records.createAccount()); });
        } else if (choice < 19) {
            // bounded(Sources) gives 0..7, so source is 1..8: one of the accounts that schema()
            // gave 1,000 lines.
            const qint64 source = 1 + m_random.bounded(Sources);
            timed("copy", [&] { added(records.copyAccount(source)); });
        } else {
            // Only accounts this clerk added: the copy sources and the others' rows stay.
            if (m_added.isEmpty())
                return;
            // The key is taken off the list before the delete runs, so a delete that throws is not
            // tried again.
            const qint64 key = m_added.takeLast();
            timed("delete", [&] { records.deleteAccount(key); });
        }
    }

    // The rowid is kept so a later delete can remove this account. The number is logged as a
    // "numbered" line, which runPhase collects.
    void added(const AccountRecords::Added &account)
    {
        m_added << account.rowid;
        m_log << "numbered " << account.number << '\n';
    }

    // An edit of 备注 on a row of this clerk's own (row % 4), so that what it was told can be
    // checked against what the table holds at the end.
    void save()
    {
        // recordCount is capped at Accounts, so added rows beyond the first 100,000 are never
        // picked.
        const int rows = qMin(m_model->recordCount(), Accounts);
        // Picks a row congruent to id % 4. With 100,000 rows and id 2, the multiplier is 0..24999
        // and the row is 2..99998. qMax keeps the bound at least 1 when there are fewer than 4
        // rows.
        int row = int(m_random.bounded(qMax(1, rows / 4))) * 4 + m_id % 4;
        // Rows past the end, and the first Sources rows, are left untouched; in that case the pass
        // does nothing.
        if (row >= rows || row < Sources)
            return;
        const int remark = m_model->fieldIndex(QStringLiteral("备注"));
        // The value is unique per clerk and per edit, for example "c2-17", so the final check can
        // tell whose save is stored.
        const QString written = QStringLiteral("c%1-%2").arg(m_id).arg(++m_edits);
        timed("save", [&] {
            // A refused setData returns without a "saved" line, but timed still logs a save time
            // for it.
            if (!m_model->setData(m_model->index(row, remark), written))
                return;
            m_model->post();
            // Logged only after post returns without throwing, so a "saved" line means the save
            // was acknowledged.
            m_log << "saved " << m_model->keyAt(row) << ' ' << written << '\n';
        });
    }

    int m_id;
    QTextStream &m_log;
    QRandomGenerator m_random;
    std::unique_ptr<AccountTableModel> m_model;
    QList<qint64> m_added;
    int m_edits = 0;
};

// Runs in the child process. It points the accounts connection at this base folder and writes the
// log at logPath; it returns 1 if the log cannot be opened.
int runClerk(const QString &base, int id, int milliseconds, const QString &logPath)
{
    Paths::setBaseDir(base);
    Connection::create(Connection::accountsName());
    Connection::configure(Connection::accountsName(),
                          ConnectionString::build(base, QStringLiteral("DATA\\mydb.MDB"), {}));
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    QTextStream log(&file);
    Clerk(id, log).run(milliseconds);
    return 0;
}

struct Phase
{
    QHash<QString, QList<double>> times; // kind -> ms
    // Later "saved" lines for the same key overwrite earlier ones. Within one log that keeps the
    // clerk's last save; across logs, the later clerk's file wins.
    QHash<qint64, QString> told;         // key -> the last value a clerk was told was saved
    QList<qint64> numbers;
    // Counts every timed line, opens included.
    int operations = 0;
    QStringList errors;
    double seconds = 0;
};

// The list is sorted as a copy, and the index is floor(p·n) clamped to the last item. With 20
// values, p 0.95 gives index 19 and p 0.5 gives index 10. An empty list gives 0.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(qMin(qsizetype(p * values.size()), values.size() - 1));
}

// All clerks start at once with the same duration. midway runs on this thread after half the time,
// while they work. The logs are read only after every process has ended, so seconds includes
// start-up and waiting.
Phase runPhase(const QString &base, int clerks, int milliseconds,
               const std::function<void()> &midway = {})
{
    QList<QProcess *> processes;
    QElapsedTimer clock;
    clock.start();
    for (int id = 0; id < clerks; ++id) {
        auto *process = new QProcess;
        // The clerks' own output goes straight to this program's console.
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {"--clerk", base, QString::number(id), QString::number(milliseconds),
                        base + QStringLiteral("/clerk%1.log").arg(id)});
        processes << process;
    }
    if (midway) {
        QThread::msleep(milliseconds / 2);
        midway();
    }
    for (QProcess *process : processes) {
        // The result of the wait is not checked; deleting a QProcess that is still running kills
        // it.
        process->waitForFinished(milliseconds + 120000);
        delete process;
    }
    Phase phase;
    phase.seconds = clock.elapsed() / 1000.0;
    for (int id = 0; id < clerks; ++id) {
        QFile file(base + QStringLiteral("/clerk%1.log").arg(id));
        file.open(QIODevice::ReadOnly);
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            const QStringList parts = line.split(QLatin1Char(' '));
            if (Kinds.contains(parts.first())) {
                // A missing or unreadable time becomes 0.
                phase.times[parts.first()] << parts.value(1).toDouble();
                ++phase.operations;
            } else if (parts.first() == QLatin1String("saved")) {
                phase.told.insert(parts.value(1).toLongLong(), parts.value(2));
            } else if (parts.first() == QLatin1String("numbered")) {
                phase.numbers << parts.value(1).toLongLong();
            } else if (parts.first() == QLatin1String("error")) {
                phase.errors << line;
            }
        }
    }
    return phase;
}

void printPhase(const char *name, const Phase &phase)
{
    // Kinds with no entries print n=0 and zero times.
    std::printf("%-22s %6.1f operations/s (%d in %.1f s)\n", name, phase.operations / phase.seconds,
                phase.operations, phase.seconds);
    for (const QString &kind : Kinds) {
        const QList<double> &times = phase.times.value(kind);
        std::printf("  %-8s n=%-6lld median %8.2f ms   p95 %8.2f ms\n", qPrintable(kind),
                    qlonglong(times.size()), percentile(times, 0.5), percentile(times, 0.95));
    }
}

// pg_ctl restart of the cluster scripts/bench started (its folder holds the data folder's name).
QString restartCommand()
{
    // The cluster folder is the folder of the file named by VELMORA_BENCH_PG_ENV. Its "datadir"
    // file holds the data folder, and an empty result means no restart.
    const QString cluster = QFileInfo(qEnvironmentVariable("VELMORA_BENCH_PG_ENV")).absolutePath();
    QFile datadir(cluster + QStringLiteral("/datadir"));
    if (!datadir.open(QIODevice::ReadOnly))
        return {};
    const QString data = QString::fromUtf8(datadir.readAll()).trimmed();
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorted by number so that "16" ranks above "9"; the highest installed version is used.
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    if (versions.isEmpty())
        return {};
    const QString command = QStringLiteral("/usr/lib/postgresql/%1/bin/pg_ctl -D %2/cluster -l "
                                           "%2/server.log -m fast -w restart >/dev/null")
                                .arg(versions.last(), data);
    // Run as root, pg_ctl is run as the postgres user from /. -w makes the call return only once
    // the server is back.
    return ::geteuid() == 0 ? QStringLiteral("cd / && runuser -u postgres -- ") + command : command;
}

void goal(const char *what, double value, double limit, bool atMost)
{
    const bool met = atMost ? value <= limit : value >= limit;
    std::printf("%-58s %8.2f  goal %s %.2f: %s\n", what, value, atMost ? "<=" : ">=", limit,
                met ? "met" : "NOT MET");
}
} // namespace

int main(int argc, char *argv[])
{
    VelmoraApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Clerk mode needs exactly six arguments. It returns before the message refusal and the server
    // check, which only the parent makes.
    if (args.size() == 6 && args.at(1) == QLatin1String("--clerk"))
        return runClerk(args.at(2), args.at(3).toInt(), args.at(4).toInt(), args.at(5));
    refuseMessages();
    // Without a server there is nothing to measure, and the run still exits 0.
    if (!BenchServer::requested()) {
        std::printf("bench_serverload: no server (scripts/bench starts one): skipped\n");
        return 0;
    }
    // Unset, zero or negative values fall back to 60 seconds a phase.
    const int seconds = qEnvironmentVariableIntValue("VELMORA_LOAD_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("VELMORA_LOAD_SECONDS")
                            : 60;
    QTemporaryDir base;
    Paths::setBaseDir(base.path());
    writeBank(makeProgramFolder(base.path()));
    Connection::create(Connection::accountsName());
    BenchServer server;
    std::printf("bench_serverload: %d accounts on %s, %d cores, %d s a phase\n", Accounts,
                qPrintable(server.where()), QThread::idealThreadCount(), seconds);

    // The single clerk runs first and alone; its acknowledged saves are checked at the end as
    // well.
    const Phase alone = runPhase(base.path(), 1, seconds * 1000);
    const QString restart = restartCommand();
    const Phase four = runPhase(base.path(), 4, seconds * 1000, [&restart] {
        if (!restart.isEmpty())
            std::printf("server restarted: exit %d\n",
                        QProcess::execute(QStringLiteral("/bin/sh"), {"-c", restart}));
    });
    printPhase("one clerk alone", alone);
    printPhase("four clerks", four);

    // What the table holds against what the clerks were told.
    QSqlQuery doubles = BoundQuery::run(
        Connection::accountsName(),
        {"SELECT count(*) FROM (SELECT \"indexID\" FROM \"帐户_B01\" GROUP BY \"indexID\" "
         "HAVING count(*) > 1) d",
         {}});
    // Moves onto the one result row read at the goal below.
    doubles.next();
    int lost = 0;
    // For a key saved in both phases, the four clerks' later value replaces the lone clerk's.
    QHash<qint64, QString> told = alone.told;
    for (auto it = four.told.cbegin(); it != four.told.cend(); ++it)
        told.insert(it.key(), it.value());
    for (auto it = told.cbegin(); it != told.cend(); ++it) {
        QSqlQuery stored =
            BoundQuery::run(Connection::accountsName(),
                            {"SELECT \"备注\" FROM \"帐户_B01\" WHERE \"ID\" = ?", {it.key()}});
        // A row that is gone, or that holds a different 备注 than the clerk was told, counts as
        // lost.
        if (!stored.next() || stored.value(0).toString() != it.value())
            ++lost;
    }
    const int conflicts =
        int(std::count_if(four.errors.cbegin(), four.errors.cend(), [](const QString &line) {
            return line.startsWith(QStringLiteral("error ") +
                                   QString::number(int(AppError::Kind::Conflict)));
        }));
    std::printf("messages shown to the four clerks: %lld (conflicts %d)\n",
                qlonglong(four.errors.size()), conflicts);
    // Only the first five messages are printed.
    for (const QString &line : four.errors.mid(0, 5))
        std::printf("  %s\n", qPrintable(line));
    goal("accounts sharing a number", doubles.value(0).toDouble(), 0, true);
    goal("acknowledged saves not stored", lost, 0, true);
    goal("deadlock or serialization errors shown", conflicts, 0, true);
    // The 0.001 floor keeps the ratio finite when the lone clerk logged no save.
    const double saveRatio = percentile(four.times.value("save"), 0.95) /
                             qMax(0.001, percentile(alone.times.value("save"), 0.95));
    goal("save p95, four clerks / one alone", saveRatio, 4, true);
    goal("throughput, four clerks / one alone",
         (four.operations / four.seconds) / qMax(0.001, alone.operations / alone.seconds), 1.5,
         false);
    return 0;
}
