#pragma once

#include <QSqlDatabase>

// What the drivers do not offer, done on the libraries' own handles: whether a server connection
// is still good, asking the server to cancel, cutting the connection on this side, and a wait
// for another program's lock on a local file that can be broken off.
class ConnectionHandle
{
public:
    // A server connection libpq has found broken, which the driver may still call open.
    static bool isBroken(const QSqlDatabase &db);
    static bool isServer(const QSqlDatabase &db);
    // Sends the server a cancel request from a thread of its own, so that a server that does not
    // answer holds nobody.
    static void askCancel(const QSqlDatabase &db);
    // Ends what the connection waits for: a server's socket is shut, a file's statement is
    // interrupted and its wait for a lock given up.
    static void cut(const QSqlDatabase &db);

    // A local file's wait for a lock: like SQLite's busy timeout, but cut() ends it.
    static void installLockWait(const QSqlDatabase &db, int timeoutMs);
    // Clears a cut() before the next call.
    static void resetLocalCut();
};
