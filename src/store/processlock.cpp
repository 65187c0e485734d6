#include "store/processlock.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

ProcessLock::ProcessLock(const QString &path) : m_path(path) {}

ProcessLock::~ProcessLock()
{
    unlock();
}

ProcessLock::Result ProcessLock::tryLock()
{
    if (isLocked())
        return Result::Taken;
    const QByteArray path = QFile::encodeName(m_path);
    // A holder removes the file as it lets go; a lock taken on a file that was removed in
    // between holds nothing, so the taker opens the name again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return Result::Failed;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return held ? Result::HeldByOther : Result::Failed;
        }
        struct stat opened = {};
        struct stat named = {};
        if (::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
            const bool named =
                ::ftruncate(fd, 0) == 0 && ::write(fd, pid.constData(), pid.size()) == pid.size();
            Q_UNUSED(named); // unnamed, the lock still holds; only a message lacks the id
            m_fd = fd;
            return Result::Taken;
        }
        ::close(fd);
    }
    return Result::Failed;
}

void ProcessLock::unlock()
{
    if (!isLocked())
        return;
    QFile::remove(m_path);
    ::close(m_fd); // closing lets go of the lock
    m_fd = -1;
}

qint64 ProcessLock::holderPid() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readLine().trimmed().toLongLong();
}
