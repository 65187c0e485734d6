/*
 * Reads the Password key of the Database section from the settings file.
 */
#include "store/settings.h"

#include "store/inifile.h"
#include "store/paths.h"

QString Settings::databasePassword()
{
    return IniFile(Paths::settingsFile())
        .value(QStringLiteral("Database"), QStringLiteral("Password"));
}
