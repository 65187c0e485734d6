#pragma once

#include <QString>

// Connection strings keep the layout the earlier program used; we read the file and the
// password back out of them.
class ConnectionString
{
public:
    static QString providerPrefix();
    static QString accountsRest(const QString &password);  // after the executable's folder
    static QString catalogueRest(const QString &password); // after the executable's folder
    static QString build(const QString &exeDir, const QString &relativeName,
                         const QString &password);

    // Value of a "Name=value" part, name compared without regard to case; empty when absent.
    static QString part(const QString &connectionString, const QString &name);
    static QString dataSource(const QString &connectionString);
    static QString password(const QString &connectionString);
};
