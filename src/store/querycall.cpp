/*
 * Runs each Qt query call and connection open through CallDispatcher, then sorts the failures.
 * checked turns a failure on a lost connection into an AppError of kind ConnectionLost. Any other
 * failure comes back as false, and the caller reads query.lastError(). commit differs in two ways.
 * Its loss is reported as an unknown outcome. A cancel on a server becomes ConnectionLost, because
 * the server may already have written the commit.
 */
#include "store/querycall.h"

#include "store/apperror.h"
#include "store/calldispatcher.h"
#include "store/connectionhandle.h"
#include "store/storefault.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// Must run before prepare or exec, since Qt takes the forward-only setting only before the query
// executes.
void readWholeResultOnServer(QSqlQuery &query, const QSqlDatabase &db)
{
    // Forward-only results come from a server row by row, each step a wait of its own.
    if (ConnectionHandle::isServer(db))
        query.setForwardOnly(false);
}
} // namespace

bool QueryCall::checked(bool ok, QSqlQuery &query, const QSqlDatabase &db, bool outcomeUnknown)
{
    if (ok)
        return true;
    const QSqlError error = query.lastError();
    // A connection is lost when its handle is broken or when the driver's error is classed as
    // ConnectionLost. Anything else falls through to false.
    const bool lost = ConnectionHandle::isBroken(db) ||
                      StoreFault::kindOf(error) == AppError::Kind::ConnectionLost;
    if (lost)
        throw AppError(outcomeUnknown ? StoreFault::unknownOutcomeText()
                                      : StoreFault::connectionLostText(),
                       error.text().trimmed(), AppError::Kind::ConnectionLost);
    return false;
}

bool QueryCall::prepare(QSqlQuery &query, const QSqlDatabase &db, const QString &text)
{
    readWholeResultOnServer(query, db);
    const bool ok =
        CallDispatcher::instance().run(db, [&query, &text] { return query.prepare(text); });
    return checked(ok, query, db, false);
}

bool QueryCall::exec(QSqlQuery &query, const QSqlDatabase &db)
{
    readWholeResultOnServer(query, db);
    const bool ok = CallDispatcher::instance().run(db, [&query] { return query.exec(); });
    return checked(ok, query, db, false);
}

bool QueryCall::exec(QSqlQuery &query, const QSqlDatabase &db, const QString &text)
{
    readWholeResultOnServer(query, db);
    const bool ok =
        CallDispatcher::instance().run(db, [&query, &text] { return query.exec(text); });
    return checked(ok, query, db, false);
}

bool QueryCall::commit(QSqlQuery &query, const QSqlDatabase &db, const QString &text)
{
    bool ok = false;
    try {
        ok = CallDispatcher::instance().run(db, [&query, &text] { return query.exec(text); });
    } catch (const AppError &error) {
        // Cut off while the server may have been writing it: nobody can say here.
        if (error.kind() == AppError::Kind::Cancelled && ConnectionHandle::isServer(db))
            throw AppError(StoreFault::unknownOutcomeText(), error.detail(),
                           AppError::Kind::ConnectionLost);
        // Other AppErrors, and a Cancelled on SQLite, leave unchanged.
        throw;
    }
    return checked(ok, query, db, true);
}

bool QueryCall::open(QSqlDatabase &db)
{
    // The attempt holds its own handle on the connection: left alone, it harms nothing.
    return CallDispatcher::instance().runDetached([handle = db]() mutable { return handle.open(); },
                                                  db.driverName() == QLatin1String("QPSQL"));
}
