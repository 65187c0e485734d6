#include "reports/filemode.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#endif

bool FileMode::followUmask(const QString &path)
{
#ifdef Q_OS_UNIX
    // Read by setting it back at once: the process's only way to learn it before Linux 4.7.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask) == 0;
#else
    Q_UNUSED(path);
    return true;
#endif
}
