/*
 * Gives the two connection names exactly as Connection reports them.
 */
#include "shell/appstate.h"

#include "store/connection.h"

QString AppState::AccountsConnection()
{
    return Connection::accountsName();
}

QString AppState::CatalogueConnection()
{
    return Connection::catalogueName();
}
