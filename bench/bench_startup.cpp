// Times the start of the program until its main window is first painted with the catalogue in
// it, beside a process that shows an empty main window with one label in the same font. Both
// are timed from outside, as whole processes: the median of 7 runs of each, taken in turn, on
// the offscreen platform and, when there is a display (scripts/bench starts Xvfb), on it. The
// processor time of each run is shown beside it: on a busy machine it wanders less than the
// time on the clock.
#include "benchgoal.h"
#include "benchtiming.h"
#include "shell/startup.h"
#include "store/paths.h"
#include "widgets/fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {
const int Runs = 7;
const double Goal = 1.3;

// Ends the process at the first paint of the watched widget, once it is what "shown" means.
class FirstPaint : public QObject
{
public:
    using Shown = bool (*)(QObject *);
    explicit FirstPaint(Shown shown) : m_shown(shown) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done && m_shown(watched)) {
            m_done = true;
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    Shown m_shown;
    bool m_done = false;
};

bool g_watchCatalogue = false;

// The catalogue's list painted with its entries: the main window is on screen, loaded.
bool catalogueShown(QObject *watched)
{
    auto *list = qobject_cast<QListWidget *>(watched->parent());
    return list && list->objectName() == QLatin1String("ListView1") && list->count() > 0;
}

void watchCatalogue()
{
    if (g_watchCatalogue)
        qApp->installEventFilter(new FirstPaint(catalogueShown));
}
Q_COREAPP_STARTUP_FUNCTION(watchCatalogue)

int runReference(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Fonts::install();
    app.setFont(Fonts::windowFont());
    QMainWindow window;
    auto *label = new QLabel(QStringLiteral("流水账管理系统"), &window);
    label->setObjectName(QStringLiteral("reference"));
    window.setCentralWidget(label);
    app.installEventFilter(new FirstPaint(
        [](QObject *watched) { return watched->objectName() == QLatin1String("reference"); }));
    window.showMaximized();
    return app.exec();
}

// Processor time of the children waited for so far.
double childrenCpuMs()
{
#ifdef Q_OS_UNIX
    rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
#else
    return 0;
#endif
}

// A whole process: its wall time, and the user and system time of all its threads.
Span runOnce(const QString &platform, const QStringList &arguments)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    const double cpuBefore = childrenCpuMs();
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted() || !child.waitForFinished(30000))
        qFatal("the start-up run %s did not finish", qPrintable(arguments.join(' ')));
    const Span run{clock.nsecsElapsed() / 1e6, childrenCpuMs() - cpuBefore};
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("the start-up run %s failed", qPrintable(arguments.join(' ')));
    return run;
}

void measure(const QString &platform)
{
    const QStringList program{QStringLiteral("--program"),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")};
    const QStringList reference{QStringLiteral("--reference")};
    runOnce(platform, program); // warm-up: files into the cache
    runOnce(platform, reference);
    QList<Span> programRuns, referenceRuns;
    for (int i = 0; i < Runs; ++i) {
        programRuns << runOnce(platform, program);
        referenceRuns << runOnce(platform, reference);
    }
    const Span a = median(programRuns);
    const Span b = median(referenceRuns);
    std::printf("%-10s %-42s %8.1f ms   processor %6.1f ms\n", qPrintable(platform),
                "start-up until the catalogue is painted", a.wall, a.cpu);
    std::printf("%-10s %-42s %8.1f ms   processor %6.1f ms\n", "",
                "empty main window with one label", b.wall, b.cpu);
    const double wall = a.wall / b.wall;
    const double cpu = b.cpu > 0 ? a.cpu / b.cpu : 0.0;
    const char *verdict = b.cpu > 0 ? goalVerdict(wall, cpu, Goal) : goalVerdict(wall, Goal);
    std::printf("%-10s %-42s %8.2f x   processor %6.2f x   %s\n", "", "ratio", wall, cpu,
                goalText(Goal, verdict).constData());
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc > 2 && std::strcmp(argv[1], "--program") == 0) {
        Paths::setBaseDir(QString::fromLocal8Bit(argv[2]));
        g_watchCatalogue = true;
        return runApplication(1, argv, ApplicationEnd::EndProcess);
    }
    if (argc > 1 && std::strcmp(argv[1], "--reference") == 0)
        return runReference(1, argv);

    QCoreApplication app(argc, argv);
    std::printf("start-up, whole processes, median of %d runs of each in turn\n", Runs);
    measure(QStringLiteral("offscreen"));
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        measure(QStringLiteral("xcb"));
    else
        std::printf("no display: run under xvfb-run for the figures on a real X server\n");
    return 0;
}
