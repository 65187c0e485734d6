#pragma once

#include <QString>

// The main window as other windows may touch it: only the caption of its last-use button.
// Found by its object name, so that it is optional (tests and windows opened without it).
class MainFormAccess
{
public:
    static void setLastUseCaption(const QString &caption);
};
