#pragma once

#include "store/sqlstatement.h"

#include <QSqlDatabase>
#include <QSqlQuery>

// Runs a statement with its values bound. Throws AppError on failure: the user's sentence, the
// driver's text as detail.
class BoundQuery
{
public:
    static QSqlQuery run(const QSqlDatabase &db, const SqlStatement &statement);
    // Opens the named connection first when needed.
    static QSqlQuery run(const QString &connectionName, const SqlStatement &statement);
};
