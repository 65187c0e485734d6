#include "store/databaseconnections.h"

#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/onlinesnapshot.h"
#include "store/paths.h"
#include "store/settings.h"

void DatabaseConnections::create()
{
    Connection::create(Connection::accountsName());
    Connection::create(Connection::catalogueName());
}

void DatabaseConnections::configure()
{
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
