#pragma once

#include "store/sqlstatement.h"

#include <QSqlDatabase>
#include <QSqlQuery>

// Runs a statement whose values are all whole numbers, or lists of them as the dialect binds
// them, with the values written into its text. On a server a bound statement costs three round
// trips (prepare, execute, deallocate); a question the user waits on takes one this way. Numbers
// written by us carry nothing that could change the statement; a statement with any other value
// is bound as usual. Throws AppError.
class OneTripQuery
{
public:
    static QSqlQuery run(const QSqlDatabase &db, const SqlStatement &statement);
    // The statement's text with the values written in; empty when one of them is not a whole
    // number or a list of them, or the marks and values do not pair up.
    static QString inlined(const SqlStatement &statement);
};
