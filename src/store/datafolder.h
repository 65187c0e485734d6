#pragma once

#include <QString>

// The user's data folder of an installed program, filled from the templates (the demo data) on
// first start so that a new user sees the demo banks.
class DataFolder
{
public:
    // In installed mode, fills the user's data folder; elsewhere does nothing. Returns what went
    // wrong, empty when all is well.
    static QString prepare();

    // Copies each of DATA, Config and velmora.ini that the target lacks from the templates.
    // Nothing the target holds is overwritten, and each item appears whole or not at all.
    static QString fill(const QString &templatesDir, const QString &targetDir);
};
