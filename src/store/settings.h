#pragma once

#include <QString>

// Values from the settings file beside the executable.
class Settings
{
public:
    // The database password of both files in DATA. Never logged or shown.
    static QString databasePassword();
};
