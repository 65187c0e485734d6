#include "shell/startup.h"

#include "access/importcommand.h"
#include "reports/savefolder.h"
#include "shell/backupcommand.h"
#include "shell/commandline.h"
#include "shell/dailysnapshot.h"
#include "shell/fontconfigwarmup.h"
#include "shell/historycommand.h"
#include "shell/instanceguard.h"
#include "shell/instancemessenger.h"
#include "shell/mainwindow.h"
#include "shell/qttranslation.h"
#include "store/apperror.h"
#include "store/databaseconnections.h"
#include "store/datafolder.h"
#include "store/datalock.h"
#include "store/historyhooks.h"
#include "store/interruptedimport.h"
#include "store/paths.h"
#include "widgets/fonts.h"
#include "widgets/groupboxframe.h"
#include "widgets/messages.h"
#include "widgets/textdecoder.h"
#include "widgets/velmoraapplication.h"
#include "widgets/waitdialog.h"
#include "widgets/windowgeometry.h"

#include <QClipboard>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
void setIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationVersion(CommandLine::version());
    QGuiApplication::setDesktopFileName(Paths::AppId);
}

// Window managers may refuse to hand over the focus; raising and asking is all we can do.
void bringToFront(QWidget *window)
{
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window) {
        modal->raise();
        modal->activateWindow();
    }
}

// The folder is ours while the program runs; what an import left unfinished is settled before
// any database is opened, and *settled says what was done. Returns what keeps the program from
// starting, empty when nothing does.
QString takeDataFolder(DataLock &lock, QString *settled)
{
    if (!lock.tryLock())
        return lock.holderMessage();
    try {
        *settled = InterruptedImport::settle(Paths::dataDir());
    } catch (const AppError &error) {
        return error.text();
    }
    return {};
}

// What is copied stays on the system clipboard after the program ends only because the
// application object hands it over as it is destroyed.
bool mayEndProcess(ApplicationEnd end)
{
    return end == ApplicationEnd::EndProcess && !QGuiApplication::clipboard()->ownsClipboard();
}

// Output still buffered is written; no destructor or exit handler runs.
[[noreturn]] void endProcess(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}
} // namespace

int runApplication(int argc, char *argv[], ApplicationEnd end)
{
    // The command line comes first: an import needs no window and no display.
    // A restore, from the window or the command line, counts and records in the history.
    HistoryHooks::install();
    if (ImportCommand::isRequested(argc, argv))
        return ImportCommand::run(argc, argv);
    if (HistoryCommand::isRequested(argc, argv))
        return HistoryCommand::run(argc, argv);
    if (BackupCommand::isRequested(argc, argv))
        return BackupCommand::run(argc, argv);

    // Before any application object: help and version need no display and no lock.
    const CommandLine commandLine = CommandLine::fromArgv(argc, argv);
    if (const std::optional<int> exitCode = commandLine.answerWithoutWindow())
        return *exitCode;

    InstanceGuard guard;
    if (!guard.acquire()) {
        // Another copy runs in this session: it comes to the front, we open nothing.
        QCoreApplication app(argc, argv);
        InstanceMessenger::requestFront();
        return 0;
    }

    int exitCode = 0;
    {
        FontconfigWarmUp fontconfig;
        VelmoraApplication app(argc, argv);
        setIdentity();
        QtTranslation::install(app);
        WindowGeometry::setStore(Paths::userSettingsDir() + QStringLiteral("windows.ini"));
        SaveFolder::setStore(Paths::userSettingsDir() + QStringLiteral("folders.ini"));
        DatabaseConnections::create();
        WaitDialog::install();

        GroupBoxFrame::preload();
        Messages::setApplicationTitle(applicationTitle());
        // The files are seen to while fontconfig reads its configuration; telling the user what
        // went wrong waits for the fonts.
        const QString folderProblem = DataFolder::prepare();
        DataLock dataLock(Paths::dataDir(), DataLock::Role::Program);
        QString settled;
        const QString stop = takeDataFolder(dataLock, &settled);

        fontconfig.wait();
        Fonts::install();
        app.setFont(Fonts::windowFont());
        if (!folderProblem.isEmpty())
            Messages::showError(nullptr, folderProblem);
        if (!stop.isEmpty()) {
            Messages::showError(nullptr, stop);
            return 1;
        }

        auto mainForm = std::make_unique<MainWindow>();
        InstanceMessenger messenger;
        QObject::connect(&messenger, &InstanceMessenger::frontRequested, mainForm.get(),
                         [form = mainForm.get()] { bringToFront(form); });
        messenger.listen();
        // Maximised at first; as the user left it later.
        if (WindowGeometry::restore(mainForm.get(), mainForm->objectName()))
            mainForm->show();
        else
            mainForm->showMaximized();
        if (!settled.isEmpty())
            Messages::showStatusNote(settled);
        // The day's snapshot waits for the window: a start is not held up by it.
        DailySnapshot daily(Paths::dataDir());
        daily.startLater();
        exitCode = app.exec();
        WindowGeometry::save(mainForm.get(), mainForm->objectName());
        DatabaseConnections::release();
        if (mayEndProcess(end)) {
            // What remains is memory and window-system resources, which the system reclaims at
            // once; taking the widgets apart would wait for the display server to finish with
            // the window's picture.
            messenger.close();
            dataLock.unlock();
            guard.release();
            endProcess(0);
        }
        mainForm.reset();
    }
    Q_UNUSED(exitCode);
    return 0;
}
