#include "shell/startup.h"

#include "access/importcommand.h"
#include "shell/appstate.h"
#include "shell/commandline.h"
#include "shell/fontconfigwarmup.h"
#include "shell/fonts.h"
#include "shell/groupboxframe.h"
#include "shell/instanceguard.h"
#include "shell/instancemessenger.h"
#include "shell/mainform.h"
#include "shell/messages.h"
#include "shell/qttranslation.h"
#include "shell/textdecoder.h"
#include "shell/velmoraapplication.h"
#include "shell/windowgeometry.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/datafolder.h"
#include "store/datalock.h"
#include "store/fileswap.h"
#include "store/paths.h"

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
} // namespace

int runApplication(int argc, char *argv[])
{
    // The command line comes first: an import needs no window and no display.
    if (ImportCommand::isRequested(argc, argv))
        return ImportCommand::run(argc, argv);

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
        Connection::create(AppState::AccountsConnection());
        Connection::create(AppState::CatalogueConnection());
        AppState::CatalogueConnectionString = ConnectionString::providerPrefix();

        fontconfig.wait();
        Fonts::install();
        app.setFont(Fonts::windowFont());
        GroupBoxFrame::preload();
        Messages::setApplicationTitle(applicationTitle());
        if (const QString problem = DataFolder::prepare(); !problem.isEmpty())
            Messages::showError(nullptr, problem);

        // The folder is ours while the program runs; a swap an import left unfinished is
        // settled before any database is opened.
        DataLock dataLock(Paths::dataDir(), DataLock::Role::Program);
        if (!dataLock.tryLock()) {
            Messages::showError(nullptr, dataLock.holderMessage());
            return 1;
        }
        try {
            FileSwap::recover(Paths::dataDir());
        } catch (const AppError &error) {
            Messages::showError(nullptr, error.text());
            return 1;
        }

        auto mainForm = std::make_unique<TMainForm>();
        InstanceMessenger messenger;
        QObject::connect(&messenger, &InstanceMessenger::frontRequested, mainForm.get(),
                         [form = mainForm.get()] { bringToFront(form); });
        messenger.listen();
        // Maximised at first; as the user left it later.
        if (WindowGeometry::restore(mainForm.get(), mainForm->objectName()))
            mainForm->show();
        else
            mainForm->showMaximized();
        exitCode = app.exec();
        WindowGeometry::save(mainForm.get(), mainForm->objectName());
        mainForm.reset();
        Connection::release(AppState::AccountsConnection());
        Connection::release(AppState::CatalogueConnection());
    }
    Q_UNUSED(exitCode);
    return 0;
}
