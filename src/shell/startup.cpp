#include "shell/startup.h"

#include "shell/appstate.h"
#include "shell/commandline.h"
#include "shell/fonts.h"
#include "shell/instanceguard.h"
#include "shell/mainform.h"
#include "shell/messages.h"
#include "shell/textdecoder.h"
#include "shell/velmoraapplication.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/datafolder.h"
#include "store/paths.h"

#include <memory>

namespace {
void setIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationVersion(CommandLine::version());
    QGuiApplication::setDesktopFileName(Paths::AppId);
}
} // namespace

int runApplication(int argc, char *argv[])
{
    // Before any application object: help and version need no display and no lock.
    const CommandLine commandLine = CommandLine::fromArgv(argc, argv);
    if (const std::optional<int> exitCode = commandLine.answerWithoutWindow())
        return *exitCode;

    InstanceGuard guard;
    if (!guard.acquire())
        return 0; // another copy runs in this session: leave quietly

    int exitCode = 0;
    {
        VelmoraApplication app(argc, argv);
        setIdentity();
        Connection::create(AppState::AccountsConnection());
        Connection::create(AppState::CatalogueConnection());
        AppState::CatalogueConnectionString = ConnectionString::providerPrefix();

        Fonts::install();
        app.setFont(Fonts::windowFont());
        Messages::setApplicationTitle(applicationTitle());
        if (const QString problem = DataFolder::prepare(); !problem.isEmpty())
            Messages::showError(nullptr, problem);

        auto mainForm = std::make_unique<TMainForm>();
        mainForm->showMaximized();
        exitCode = app.exec();
        mainForm.reset();
        Connection::release(AppState::AccountsConnection());
        Connection::release(AppState::CatalogueConnection());
    }
    Q_UNUSED(exitCode);
    return 0;
}
