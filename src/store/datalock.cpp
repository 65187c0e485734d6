#include "store/datalock.h"

#include "store/processlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// What the lock file records as the holder's application name.
const QString ImportTag = QStringLiteral("velmora-import");
const QString ProgramTag = QStringLiteral("velmora-program");
} // namespace

DataLock::DataLock(const QString &root, Role role) : m_root(root), m_role(role) {}

DataLock::~DataLock()
{
    unlock();
}

QString DataLock::lockPath(const QString &root)
{
    return QDir(root).absoluteFilePath(QStringLiteral("DATA/velmora.lock"));
}

bool DataLock::tryLock()
{
    const QString path = lockPath(m_root);
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return true;
    m_lock = std::make_unique<ProcessLock>(path);
    const ProcessLock::Result result = m_lock->tryLock();
    if (result == ProcessLock::Result::Failed)
        // A folder that cannot be locked (read-only, say) is not guarded: there is nothing the
        // program could do about it, and an import into it fails on its own.
        return true;
    if (result == ProcessLock::Result::Taken) {
        // Only a hint for the message a second start shows: not synced, which would cost every
        // start a wait for the disk.
        QFile role(path + QStringLiteral(".role"));
        if (role.open(QIODevice::WriteOnly | QIODevice::Truncate))
            role.write((m_role == Role::Import ? ImportTag : ProgramTag).toUtf8());
        return true;
    }
    const qint64 pid = m_lock->holderPid();
    QFile role(path + QStringLiteral(".role"));
    const QByteArray tag = role.open(QIODevice::ReadOnly) ? role.readAll() : QByteArray();
    m_holder = tag == ImportTag.toUtf8() ? QStringLiteral("import") : QStringLiteral("program");
    m_holder += QLatin1Char(':') + QString::number(pid);
    m_lock.reset();
    return false;
}

QString DataLock::holderMessage() const
{
    const QString folder = QDir::toNativeSeparators(QDir(m_root).absolutePath());
    const QString pid = m_holder.section(QLatin1Char(':'), 1);
    if (m_holder.startsWith(QStringLiteral("import")))
        return QStringLiteral("正在向 %1 导入数据（进程 %2），请等导入结束后再试。")
            .arg(folder, pid);
    return QStringLiteral("程序正在使用 %1 中的数据（进程 %2），请先退出程序再试。")
        .arg(folder, pid);
}

void DataLock::unlock()
{
    if (m_lock && m_lock->isLocked()) {
        QFile::remove(lockPath(m_root) + QStringLiteral(".role"));
        m_lock->unlock();
    }
    m_lock.reset();
}
