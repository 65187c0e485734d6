#include "shell/startup.h"

#include "access/importcommand.h"
#include "shell/appstate.h"
#include "shell/fonts.h"
#include "shell/instanceguard.h"
#include "shell/mainform.h"
#include "shell/messages.h"
#include "shell/textdecoder.h"
#include "shell/velmoraapplication.h"
#include "store/connection.h"
#include "store/connectionstring.h"

#include <memory>

int runApplication(int argc, char *argv[])
{
    // The command line comes first: an import needs no window and no display.
    if (ImportCommand::isRequested(argc, argv))
        return ImportCommand::run(argc, argv);
    InstanceGuard guard;
    if (!guard.acquire())
        return 0; // another copy runs in this session: leave quietly

    int exitCode = 0;
    {
        VelmoraApplication app(argc, argv);
        Connection::create(AppState::AccountsConnection());
        Connection::create(AppState::CatalogueConnection());
        AppState::CatalogueConnectionString = ConnectionString::providerPrefix();

        Fonts::install();
        app.setFont(Fonts::windowFont());
        Messages::setApplicationTitle(applicationTitle());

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
