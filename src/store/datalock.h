#pragma once

#include <QString>
#include <memory>

class ProcessLock;

// The lock file in a program folder's DATA: held by a running program and by an import, so
// that neither changes files the other is using. A holder that died holds nothing.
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
    std::unique_ptr<ProcessLock> m_lock;
    QString m_holder;
};
