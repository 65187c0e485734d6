#pragma once

#include <QString>

// A file written beside its target under a private name (mode 0600) and then put in place
// takes the mode any new file of the user gets: 0666 less the umask, as QSaveFile gives CSV
// and PDF files.
class FileMode
{
public:
    static bool followUmask(const QString &path);
};
