/*
 * Holds a ProcessLock on a file in the runtime folder, or in the temporary folder when the
 * platform gives none; acquire keeps the lock only when it was taken.
 */
#include "shell/instanceguard.h"

#include "store/processlock.h"

#include <QDir>
#include <QStandardPaths>

InstanceGuard::InstanceGuard() = default;

InstanceGuard::~InstanceGuard() = default;

QString InstanceGuard::lockPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/MyAutoCreate.lock");
}

bool InstanceGuard::acquire()
{
    m_lock = std::make_unique<ProcessLock>(lockPath());
    const ProcessLock::Result result = m_lock->tryLock();
    if (result != ProcessLock::Result::Taken)
        m_lock.reset();
    // A lock that failed for any reason other than another holder is dropped, yet the call still
    // answers true.
    return result != ProcessLock::Result::HeldByOther;
}

void InstanceGuard::release()
{
    m_lock.reset();
}
