#include "store/databaseconnections.h"

#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/paths.h"
#include "store/settings.h"

void DatabaseConnections::create()
{
    Connection::create(Connection::accountsName());
    Connection::create(Connection::catalogueName());
}

void DatabaseConnections::configure()
{
    const QString password = Settings::databasePassword();
    const QString folder = ConnectionString::providerPrefix() + Paths::dataDir();
    Connection::configure(Connection::accountsName(),
                          folder + ConnectionString::accountsRest(password));
    Connection::configure(Connection::catalogueName(),
                          folder + ConnectionString::catalogueRest(password));
}

void DatabaseConnections::release()
{
    Connection::release(Connection::accountsName());
    Connection::release(Connection::catalogueName());
}
