#pragma once

#include <QString>

// Bank-list statements were written for Jet. Several Jet forms run on SQLite without an error
// but mean something else, so they are translated mechanically, outside string literals:
// TOP n -> LIMIT n, "text" -> 'text', * and ? in LIKE patterns -> % and _, & -> ||.
class JetSql
{
public:
    static QString translate(const QString &statement);
};
