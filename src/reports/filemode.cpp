#include "reports/filemode.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#endif

#ifdef Q_OS_UNIX
namespace {
mode_t currentUmask()
{
    // Linux tells it without changing it; elsewhere it is set and put back at once, which
    // leaves a moment in which another thread's new file would get the wrong mode.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
} // namespace
#endif

bool FileMode::followUmask(const QString &path)
{
#ifdef Q_OS_UNIX
    return ::chmod(QFile::encodeName(path).constData(), 0666 & ~currentUmask()) == 0;
#else
    Q_UNUSED(path);
    return true;
#endif
}
