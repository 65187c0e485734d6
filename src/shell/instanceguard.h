#pragma once

#include <QString>
#include <memory>

class ProcessLock;

// One running copy per user session: a lock file named after "MyAutoCreate" in the per-user
// runtime folder. A copy that crashed holds nothing, so it does not block a new start.
class InstanceGuard
{
public:
    InstanceGuard();
    ~InstanceGuard();

    // False when another copy holds the guard. Any other failure lets the program run.
    bool acquire();
    // Removes the lock file and lets go, as the destructor would.
    void release();
    static QString lockPath();

private:
    std::unique_ptr<ProcessLock> m_lock;
};
