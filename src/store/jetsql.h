#pragma once

#include <QHash>
#include <QString>

// Bank-list statements were written for Jet. Several Jet forms run on SQLite without an error
// but mean something else, so they are translated mechanically, outside string literals:
// TOP n -> LIMIT n, "text" -> 'text', * and ? in LIKE patterns -> % and _, & -> ||.
class JetSql
{
public:
    static QString translate(const QString &statement);

    // A statement as the files keep it (SQLite's dialect, Jet forms left over) for the server,
    // which folds unquoted names to lower case: every name of a table or column (names, keyed
    // by lower case, to their spelling) is quoted as spelled; [name] and `name` become quoted
    // names; "text" is a name when it is one, else a literal, as SQLite reads it; LIKE becomes
    // ILIKE (SQLite's LIKE ignores case), IFNULL COALESCE, & ||, TOP n a LIMIT.
    static QString forServer(const QString &statement, const QHash<QString, QString> &names);
};
