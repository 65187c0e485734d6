// Times the import of a large Access file (one bank: 100,000 accounts, 1,000,000 statement
// lines) next to mdb-export of the same tables to /dev/null, the floor any reader of the file
// pays, measured in the same run. The file is not in the project: it is found through
// VELMORA_ACCESS_BIG (the .mdb or its .mdb.xz) or at ../shared/fixtures/access-big/myDB.mdb.xz
// beside the project.
#include "access/accessimport.h"
#include "benchgoal.h"
#include "store/apperror.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
// The target for the median ratio of import time to the mdb-export floor; the ratio is passed with
// it to goalVerdict and goalText on the final line.
const double Goal = 2.0;
const int Rounds = 3; // VELMORA_BENCH_ROUNDS overrides

// A non-empty VELMORA_ACCESS_BIG always wins; otherwise the path is resolved against the
// build-time VELMORA_PROJECT_DIR. Whether the file exists is checked in main, which skips the run
// when it does not.
QString fixturePath()
{
    const QString fromEnvironment = qEnvironmentVariable("VELMORA_ACCESS_BIG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QStringLiteral(VELMORA_PROJECT_DIR))
        .absoluteFilePath(QStringLiteral("../shared/fixtures/access-big/myDB.mdb.xz"));
}

// Runs a program to its end; its standard output goes to outputFile. Fatal on failure.
QByteArray runTool(const QString &program, const QStringList &arguments,
                   const QString &outputFile = QString())
{
    QProcess process;
    // With an output file, standard output goes straight to that file and is not held in memory.
    // The returned array is then empty, because nothing reaches the pipe.
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(program, arguments);
    // With -1 the wait has no timeout. A tool that fails to start, crashes or exits non-zero ends
    // the whole run through qFatal, with its standard error attached.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        qFatal("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(' ')),
               process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// The file as a plain .mdb in dir, decompressed when it came as .xz.
QString unpack(const QString &fixture, const QString &dir)
{
    // A path without .xz is used where it lies. Otherwise the file is decompressed to a fixed name
    // inside dir, so dir must outlive every use of the returned path.
    if (!fixture.endsWith(QLatin1String(".xz")))
        return fixture;
    const QString target = QDir(dir).absoluteFilePath(QStringLiteral("myDB.mdb"));
    runTool(QStringLiteral("xz"), {QStringLiteral("-dc"), fixture}, target);
    return target;
}

// mdb-tables -1 prints one name per line. SkipEmptyParts drops the empty piece after the final
// newline, so no blank table name reaches mdb-export.
QStringList tablesOf(const QString &mdb)
{
    const QString out =
        QString::fromUtf8(runTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), mdb}));
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Each table gets its own mdb-export process, with its output discarded. The floor therefore
// includes one process start and one read of the file per table.
double floorSeconds(const QString &mdb, const QStringList &tables)
{
    QElapsedTimer clock;
    clock.start();
    for (const QString &table : tables)
        runTool(QStringLiteral("mdb-export"), {mdb, table}, QStringLiteral("/dev/null"));
    // Nanoseconds become seconds; for example, 1,500,000,000 ns gives 1.5 s.
    return clock.nsecsElapsed() / 1e9;
}

double importSeconds(const QString &mdb, qint64 &rows)
{
    // A fresh empty directory per round, so no import lands on an earlier round's data. It is
    // removed only on return, after the clock has been read.
    QTemporaryDir root;
    QElapsedTimer clock;
    clock.start();
    AccessImport import(root.path());
    import.setSources({mdb, QString(), QString()});
    const ImportSummary summary = import.run();
    const double seconds = clock.nsecsElapsed() / 1e9;
    rows = summary.totalRows();
    return seconds;
}

// The list is taken by value, so sorting leaves the caller's list untouched. {3,1,2} sorts to
// {1,2,3} and gives 2; {4,1,3,2} gives (2+3)/2 = 2.5.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString fixture = fixturePath();
    // A missing file or tool prints SKIPPED and exits 0, so a run without them does not count as a
    // failure.
    if (!QFileInfo(fixture).isFile()) {
        std::printf("SKIPPED: the large Access file is missing: %s\n"
                    "  set VELMORA_ACCESS_BIG to myDB.mdb or myDB.mdb.xz to run this benchmark\n",
                    qPrintable(QDir::toNativeSeparators(fixture)));
        return 0;
    }
    for (const char *tool : {"xz", "mdb-export", "mdb-tables"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("SKIPPED: %s is not installed (scripts/install-deps installs it)\n", tool);
            return 0;
        }
    }
    // The build-time VELMORA_ACCESS_READER value is put into the environment before any import
    // starts.
    qputenv("VELMORA_ACCESS_READER", VELMORA_ACCESS_READER);
    // When the variable is set, the value is clamped to at least 1. A value of "0" or a non-number
    // reads as 0 and becomes 1.
    const int rounds = qEnvironmentVariableIsSet("VELMORA_BENCH_ROUNDS")
                           ? std::max(1, qEnvironmentVariableIntValue("VELMORA_BENCH_ROUNDS"))
                           : Rounds;

    QTemporaryDir scratch;
    QElapsedTimer clock;
    // This clock covers decompression and the table listing, which are reported together as the
    // unpack time.
    clock.start();
    const QString mdb = unpack(fixture, scratch.path());
    const QStringList tables = tablesOf(mdb);
    std::printf("%s: %.0f MB, %lld tables, unpacked in %.1f s\n",
                qPrintable(QFileInfo(fixture).fileName()), QFileInfo(mdb).size() / 1e6,
                qlonglong(tables.size()), clock.elapsed() / 1000.0);

    QList<double> floors;
    QList<double> imports;
    QList<double> ratios;
    std::printf("%-8s %14s %14s %8s %10s\n", "round", "mdb-export", "import", "ratio", "rows");
    for (int round = 1; round <= rounds; ++round) {
        const double floor = floorSeconds(mdb, tables);
        qint64 rows = 0;
        double seconds = 0;
        // An AppError stops the benchmark with its text, rather than recording a time for a failed
        // import.
        try {
            seconds = importSeconds(mdb, rows);
        } catch (const AppError &error) {
            qFatal("import failed: %s", qPrintable(error.text()));
        }
        floors << floor;
        imports << seconds;
        // The ratio is taken per round, and the median of these ratios is what gets judged, not
        // the ratio of the two medians. For example, ratios of 1.8, 2.4 and 2.1 give 2.1.
        ratios << seconds / floor;
        std::printf("%-8d %12.2f s %12.2f s %6.2f x %10lld\n", round, floor, seconds,
                    seconds / floor, qlonglong(rows));
        // Flushing shows each round's line as soon as it finishes, even when output is piped.
        std::fflush(stdout);
    }
    const double ratio = median(ratios);
    std::printf("median   %12.2f s %12.2f s %6.2f x  %s\n", median(floors), median(imports), ratio,
                goalText(Goal, goalVerdict(ratio, Goal)).constData());
    return 0;
}
