#pragma once

#include <QString>

class AccessImport;
class QWidget;

// Runs an import under a progress dialog that can cancel it, and tells the user how it went.
class ImportDialog
{
public:
    // True when the import finished; errors and a cancel have been reported already.
    static bool run(QWidget *owner, AccessImport &import);
};
