#include "shell/startup.h"

#include "access/importcommand.h"
#include "shell/appstate.h"
#include "shell/fonts.h"
#include "shell/instanceguard.h"
#include "shell/mainform.h"
#include "shell/messages.h"
#include "shell/textdecoder.h"
#include "shell/velmoraapplication.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/datalock.h"
#include "store/fileswap.h"
#include "store/paths.h"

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

        // The folder is ours while the program runs; a swap an import left unfinished is
        // settled before any database is opened.
        DataLock dataLock(Paths::exeDir(), DataLock::Role::Program);
        if (!dataLock.tryLock()) {
            Messages::showError(nullptr, dataLock.holderMessage());
            return 1;
        }
        try {
            FileSwap::recover(Paths::exeDir());
        } catch (const AppError &error) {
            Messages::showError(nullptr, error.text());
            return 1;
        }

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
