/*
 * Reaches past Qt's SQL drivers to the libpq and SQLite handles they wrap, to check a server
 * connection's state, send a cancel, shut a connection from this side and give a local file a lock
 * wait that can be broken off. handleOf pulls the raw pointer out of the driver's handle only when
 * its type name matches, and serverHandle and fileHandle choose the library. The one flag
 * g_localCut is shared: cut() sets it, every installed lockWait reads it, and resetLocalCut()
 * clears it, so it must be cleared before the next statement or every later lock wait gives up at
 * once.
 */
#include "store/connectionhandle.h"

#include <QSqlDriver>
#include <QThread>
#include <QVariant>
#include <atomic>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <thread>
#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace {
// Process-wide, not per connection: one cut() ends the lock waits of every local file connection
// until resetLocalCut().
std::atomic<bool> g_localCut{false};

template <typename T> T *handleOf(const QSqlDatabase &db, const char *type)
{
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), type) != 0)
        return nullptr;
    // The QVariant holds a T*, and constData() points at that pointer, hence the read through T
    // *const *.
    return *static_cast<T *const *>(handle.constData());
}

// Qt names the handles' types after the libraries' structs, not their typedefs.
PGconn *serverHandle(const QSqlDatabase &db)
{
    return db.driver() && db.driver()->dbmsType() == QSqlDriver::PostgreSQL
               ? handleOf<PGconn>(db, "pg_conn*")
               : nullptr;
}

sqlite3 *fileHandle(const QSqlDatabase &db)
{
    return handleOf<sqlite3>(db, "sqlite3*");
}

int lockWait(void *timeout, int attempts)
{
    constexpr int StepMs = 10;
    // With a 5000 ms timeout, attempts 0 to 499 each sleep 10 ms and retry; at attempt 500, 500 *
    // 10 >= 5000, so 0 is returned and SQLite reports busy. A set cut flag returns 0 at once.
    if (g_localCut.load() || attempts * StepMs >= int(reinterpret_cast<qintptr>(timeout)))
        return 0;
    QThread::msleep(StepMs);
    return 1;
}
} // namespace

bool ConnectionHandle::isServer(const QSqlDatabase &db)
{
    return db.driver() && db.driver()->dbmsType() == QSqlDriver::PostgreSQL;
}

bool ConnectionHandle::isBroken(const QSqlDatabase &db)
{
    PGconn *conn = serverHandle(db);
    return conn && PQstatus(conn) != CONNECTION_OK;
}

void ConnectionHandle::askCancel(const QSqlDatabase &db)
{
    PGconn *conn = serverHandle(db);
    PGcancel *cancel = conn ? PQgetCancel(conn) : nullptr;
    if (!cancel)
        return;
    // A stopped server holds the request as long as it holds the statement.
    std::thread([cancel] {
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
    }).detach();
}

void ConnectionHandle::cut(const QSqlDatabase &db)
{
    if (PGconn *conn = serverHandle(db)) {
#ifdef Q_OS_UNIX
        // The socket is shut in both directions, not closed, so a blocked read returns while libpq
        // keeps the descriptor. On other systems a server connection is left as it is.
        const int socket = PQsocket(conn);
        if (socket >= 0)
            ::shutdown(socket, SHUT_RDWR);
#endif
        return;
    }
    if (sqlite3 *file = fileHandle(db)) {
        // The flag is set before the interrupt so that a lock wait still running stops at its next
        // 10 ms step.
        g_localCut.store(true);
        sqlite3_interrupt(file);
    }
}

void ConnectionHandle::installLockWait(const QSqlDatabase &db, int timeoutMs)
{
    // The timeout travels as the handler's context pointer, so nothing is allocated. Installing a
    // busy handler clears any busy timeout set earlier on that handle.
    if (sqlite3 *file = fileHandle(db))
        sqlite3_busy_handler(file, lockWait, reinterpret_cast<void *>(qintptr(timeoutMs)));
}

void ConnectionHandle::resetLocalCut()
{
    g_localCut.store(false);
}
