#include "shell/instanceguard.h"

#include <QDir>
#include <QStandardPaths>

InstanceGuard::InstanceGuard() = default;

InstanceGuard::~InstanceGuard()
{
    if (m_lock)
        m_lock->unlock();
}

QString InstanceGuard::lockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/MyAutoCreate.lock");
}

bool InstanceGuard::acquire()
{
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Never stale by age: a long-running copy keeps its lock. A dead holder's lock is
    // recognised by its process id and taken over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    const bool heldByOther = m_lock->error() == QLockFile::LockFailedError;
    m_lock.reset();
    return !heldByOther;
}
