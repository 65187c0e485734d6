/*
 * Makes writes survive a power cut: on Unix through fsync on files and folders and an atomic
 * rename(); elsewhere a folder sync returns true without doing anything, and replacing removes the
 * target before renaming.
 */
#include "store/filesync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {
bool syncOpened(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace
#endif

bool FileSync::syncFile(const QString &path)
{
#ifdef Q_OS_UNIX
    return syncOpened(path, O_RDONLY | O_CLOEXEC);
#else
    QFile file(path);
    // Without fsync, opening for writing and flushing is all this does; it fails when the file
    // cannot be opened that way.
    return file.open(QIODevice::ReadWrite) && file.flush();
#endif
}

bool FileSync::syncFolder(const QString &dir)
{
#ifdef Q_OS_UNIX
    return syncOpened(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#else
    Q_UNUSED(dir);
    return true;
#endif
}

bool FileSync::replace(const QString &temp, const QString &target)
{
#ifdef Q_OS_UNIX
    return std::rename(QFile::encodeName(temp).constData(),
                       QFile::encodeName(target).constData()) == 0;
#else
    QFile::remove(target);
    return QFile::rename(temp, target);
#endif
}

bool FileSync::copyWhole(const QString &source, const QString &target, QString *error)
{
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    QFile in(source);
    if (!QFile::copy(source, part)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    // Synced before the rename so the target name never points at unwritten content; a failed sync
    // does not stop the copy.
    syncFile(part);
    if (!replace(part, target)) {
        if (error)
            *error = QStringLiteral("无法改名为 %1").arg(QDir::toNativeSeparators(target));
        QFile::remove(part);
        return false;
    }
    syncFolder(QFileInfo(target).absolutePath());
    return true;
}
