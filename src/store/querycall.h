#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

// A statement's prepare and execute, and a connection's open, through the dispatcher. On a
// server the whole result is read within the call, so that stepping through it waits on nothing.
// A connection found lost throws AppError (ConnectionLost); one cancelled (Cancelled).
class QueryCall
{
public:
    static bool prepare(QSqlQuery &query, const QSqlDatabase &db, const QString &text);
    static bool exec(QSqlQuery &query, const QSqlDatabase &db);
    static bool exec(QSqlQuery &query, const QSqlDatabase &db, const QString &text);
    // A commit (or another statement) whose loss leaves unknown whether it took effect.
    static bool commit(QSqlQuery &query, const QSqlDatabase &db, const QString &text);
    // Opens the connection; a cancel leaves the attempt to itself and returns false.
    static bool open(QSqlDatabase &db);

private:
    static bool checked(bool ok, QSqlQuery &query, const QSqlDatabase &db, bool outcomeUnknown);
};
