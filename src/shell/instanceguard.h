#pragma once

#include <QLockFile>
#include <memory>

// One running copy per user session: a lock file named after "MyAutoCreate" in the per-user
// runtime folder. A lock left by a crashed copy does not block a new start.
class InstanceGuard
{
public:
    InstanceGuard();
    ~InstanceGuard();

    // False when another copy holds the guard. Any other failure lets the program run.
    bool acquire();
    static QString lockPath();

private:
    std::unique_ptr<QLockFile> m_lock;
};
