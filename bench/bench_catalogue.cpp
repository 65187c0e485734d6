// Times a category load of a large catalogue in the main window: read, pictures, items, paint.
#include "benchfolder.h"
#include "benchgoal.h"
#include "benchtiming.h"
#include "shell/mainwindow.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/databaseconnections.h"
#include "store/paths.h"
#include "widgets/messages.h"
#include "widgets/velmoraapplication.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {
// Entries for each menu type. The view must show exactly this many after the first show.
const int Entries = 500;
// Switches alternate between the two buttons, so every click changes the category.
const int Runs = 20;
// The limit in milliseconds for the worst switch.
const double LimitMs = 100.0;

// A 126×36 picture saved as BMP, with its hue set by (i * 37) % 360 and its number drawn in the
// middle. For example, i = 10 gives hue 10, the same as i = 370.
QByteArray picture(int i)
{
    QImage image(126, 36, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 160, 220));
    QPainter painter(&image);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void exec(QSqlQuery &query, const QString &text)
{
    if (!query.exec(text))
        qFatal("%s: %s", qPrintable(text), qPrintable(query.lastError().text()));
}

// Fills two SQLite files in DATA through one connection named "bench". The block ends before
// removeDatabase, so no query or handle still uses the connection when it is removed.
void writeDatabases(const QString &dir)
{
    QDir(dir).mkpath(QStringLiteral("DATA"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bench");
        db.setDatabaseName(dir + "/DATA/BankSQL.MDB");
        db.open();
        QSqlQuery query(db);
        exec(query, "CREATE TABLE T_LastBank (F_BankName TEXT, F_BankCode TEXT)");
        exec(query, "CREATE TABLE T_Menu (F_TYPE INTEGER, F_BankName TEXT, F_BankSQL TEXT, "
                    "F_Image BLOB)");
        db.transaction();
        query.prepare("INSERT INTO T_Menu VALUES (?, ?, 'SELECT 1', ?)");
        // Two types of 500 entries each, 1,000 rows in all, each with its own picture.
        for (int type = 1; type <= 2; ++type) {
            for (int i = 0; i < Entries; ++i) {
                query.addBindValue(type);
                query.addBindValue(QStringLiteral("测试银行%1号").arg(i));
                query.addBindValue(picture(i));
                if (!query.exec())
                    qFatal("%s", qPrintable(query.lastError().text()));
            }
        }
        db.commit();
        db.setDatabaseName(dir + "/DATA/myDB.mdb");
        db.open();
        QSqlQuery accounts(db);
        exec(accounts, "CREATE TABLE T_MoneyConfig (F_BankCode TEXT, indexID INTEGER)");
    }
    QSqlDatabase::removeDatabase("bench");
}

// Fresh pages the process touched: the first show's are what a later switch reuses.
long pageFaults()
{
    // Minor plus major faults, summed over the whole process.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelmoraApplication app(argc, argv);
    QTemporaryDir dir;
    writeDatabases(dir.path());
    Paths::setBaseDir(dir.path());
    // Created only after the base folder points at the written files.
    DatabaseConnections::create();
    refuseMessages();

    MainWindow form;
    auto *view = form.findChild<QListWidget *>(QStringLiteral("ListView1"));
    auto *privateButton = form.findChild<QToolButton *>(QStringLiteral("PrivateButton"));
    auto *publicButton = form.findChild<QToolButton *>(QStringLiteral("PublicButton"));

    // A full-HD desktop shows more items than the design size does, so paint at that size.
    form.resize(1920, 1050);

    // The show step loads the first category on a cold connection. A new window paints only
    // once it is exposed, so the load is timed apart from the window's first paint.
    PaintWatch painted(view->viewport());
    QElapsedTimer clock;
    clock.start();
    // Faults are counted around the first show alone.
    const long faultsBefore = pageFaults();
    const Span first = timed([&] {
        form.show();
        form.repaint();
    });
    const long firstFaults = pageFaults() - faultsBefore;
    // waitAfter(0) waits for the list's paint after the timed show, which firstPaintedMs includes.
    painted.waitAfter(0);
    const double firstPaintedMs = clock.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();
    if (view->count() != Entries)
        qFatal("expected %d entries, got %d", Entries, view->count());
    // With this variable set, only the first show is reported.
    if (qEnvironmentVariableIsSet("VELMORA_BENCH_FIRST_ONLY")) {
        std::printf("first show: %.1f ms, cpu %.1f ms, %ld page faults\n", first.wall, first.cpu,
                    firstFaults);
        return 0;
    }

    QList<Span> times;
    long switchFaults = 0;
    for (int run = 0; run < Runs; ++run) {
        // Odd runs click the private button and even runs the public one.
        QToolButton *button = run % 2 ? privateButton : publicButton;
        const long faults = pageFaults();
        times << timed([&] {
            button->click();
            form.repaint();
        });
        // Summed over all runs. The printed mean is switchFaults / Runs, truncated by integer
        // division.
        switchFaults += pageFaults() - faults;
        QCoreApplication::processEvents();
    }
    // The end of the list shows entries whose pictures the load left for later.
    const Span toEnd = timed([&] {
        view->scrollToBottom();
        view->viewport()->repaint();
    });

    double worst = 0;
    for (const Span &span : times)
        worst = std::max(worst, span.wall);
    const Span typical = median(times);
    std::printf("catalogue of %d entries, load + paint (window %dx%d):\n", Entries, form.width(),
                form.height());
    std::printf("                                   wall       cpu   page faults\n");
    std::printf("  first show (cold connection): %8.1f  %8.1f ms %6ld\n", first.wall, first.cpu,
                firstFaults);
    std::printf("  ... until the list is painted: %7.1f ms (the window's first paint too)\n",
                firstPaintedMs);
    std::printf("  category switch, median:      %8.1f  %8.1f ms %6ld (mean)\n", typical.wall,
                typical.cpu, switchFaults / Runs);
    std::printf("  category switch, worst of %d: %8.1f ms\n", Runs, worst);
    std::printf("  then scrolled to the end:     %8.1f  %8.1f ms\n", toEnd.wall, toEnd.cpu);
    // The first show should cost at most twice a typical switch, for wall and CPU.
    const double ratio = first.wall / typical.wall;
    const double cpuRatio = first.cpu / typical.cpu;
    std::printf("  first show / switch:          %8.2f  %8.2f x  %s\n", ratio, cpuRatio,
                goalText(2, goalVerdict(ratio, cpuRatio, 2)).constData());
    std::printf("  category switch, worst:       %8.1f ms     %s\n", worst,
                goalText(LimitMs, goalVerdict(worst, LimitMs), " ms").constData());
    DatabaseConnections::release();
    return 0;
}
