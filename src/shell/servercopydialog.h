#pragma once

#include <QString>

struct ServerSettings;
class QWidget;

// Copies the local files to an empty server database under a progress dialog that can cancel
// it, and tells the user how it went: the summary, or why nothing was copied.
class ServerCopyDialog
{
public:
    // True when the copy finished; errors and a cancel have been reported already.
    static bool run(QWidget *owner, const ServerSettings &server, const QString &password);
};
