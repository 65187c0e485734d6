#pragma once

#include <QString>

// A lock file held by this process while it runs. The lock lives in the system, which lets go
// of it when the process ends however it ends, so no lock is ever left stale and nothing needs
// syncing to the disk; the file only names the holder's process id for messages.
class ProcessLock
{
public:
    enum class Result
    {
        Taken,
        HeldByOther,
        Failed, // the file cannot be made or locked at all
    };

    explicit ProcessLock(const QString &path);
    ~ProcessLock();
    ProcessLock(const ProcessLock &) = delete;
    ProcessLock &operator=(const ProcessLock &) = delete;

    Result tryLock();
    bool isLocked() const { return m_fd >= 0; }
    // Removes the file, then lets go.
    void unlock();

    // The process id the file names, 0 when it names none.
    qint64 holderPid() const;

private:
    QString m_path;
    int m_fd = -1;
};
