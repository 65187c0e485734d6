#pragma once

#include <QString>

// The server password typed at start. Kept in this process's memory only: never written,
// logged or shown. Without it the PostgreSQL client reads its own password file.
class ServerPassword
{
public:
    static void set(const QString &password);
    static void clear();
    static bool has();
    static QString value();
};
