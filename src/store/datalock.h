#pragma once

#include <QString>
#include <memory>

class QLockFile;

// The lock file in a program folder's DATA: held by a running program and by an import, so
// that neither changes files the other is using. A holder that died leaves a stale lock,
// which the next taker clears.
class DataLock
{
public:
    enum class Role
    {
        Program,
        Import
    };

    DataLock(const QString &root, Role role);
    ~DataLock();

    // True when taken (or the folder has no DATA to lock). Else holderMessage() says who has it.
    bool tryLock();
    QString holderMessage() const;
    void unlock();

    static QString lockPath(const QString &root);

private:
    QString m_root;
    Role m_role;
    std::unique_ptr<QLockFile> m_lock;
    QString m_holder;
};
