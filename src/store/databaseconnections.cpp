#include "store/databaseconnections.h"

#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/onlinesnapshot.h"
#include "store/paths.h"
#include "store/settings.h"
#include "store/undolist.h"

void DatabaseConnections::create()
{
    Connection::create(Connection::accountsName());
    Connection::create(Connection::catalogueName());
}

void DatabaseConnections::configure()
{
    // Other records from here on (switched engine, imported or restored files): this session's
    // steps no longer apply to them.
    UndoList::session().clear();
    OnlineSnapshot::abortAll(); // a backup must not outlive the connection it reads
    const QString password = Settings::databasePassword();
    const QString folder = ConnectionString::providerPrefix() + Paths::dataDir();
    Connection::configure(Connection::accountsName(),
                          folder + ConnectionString::accountsRest(password));
    Connection::configure(Connection::catalogueName(),
                          folder + ConnectionString::catalogueRest(password));
}

void DatabaseConnections::release()
{
    OnlineSnapshot::abortAll();
    Connection::release(Connection::accountsName());
    Connection::release(Connection::catalogueName());
}
