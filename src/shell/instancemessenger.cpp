/*
 * Listens on a local socket named after the instance lock and answers one line per connection: a
 * client that sends front gets ok back and is disconnected, and then frontRequested is emitted.
 * requestFront is the client side and fails at the first step that times out.
 */
#include "shell/instancemessenger.h"

#include "shell/instanceguard.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {
const QByteArray FrontRequest = QByteArrayLiteral("front\n");
const QByteArray Taken = QByteArrayLiteral("ok\n");
const int MessageLimit = 64;
} // namespace

InstanceMessenger::InstanceMessenger(QObject *parent)
    : QObject(parent), m_server(new QLocalServer(this))
{
    // Only the same user may connect to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceMessenger::acceptConnection);
}

QString InstanceMessenger::socketPath()
{
    QString path = InstanceGuard::lockPath();
    // sizeof counts the terminating zero, so 6 - 1 = 5 characters, the .lock ending, are cut
    // before .socket is appended.
    path.chop(int(sizeof(".lock")) - 1);
    return path + QStringLiteral(".socket");
}

bool InstanceMessenger::listen()
{
    const QString path = socketPath();
    // Removing any old socket first lets listen succeed where a leftover socket file remains.
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

void InstanceMessenger::close()
{
    m_server->close();
}

void InstanceMessenger::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // A peer that sends more than 64 bytes without a newline is cut off instead of
                // being buffered without end.
                if (socket->bytesAvailable() > MessageLimit)
                    socket->abort();
                return;
            }
            const bool front = socket->readLine(MessageLimit) == FrontRequest;
            if (front)
                socket->write(Taken);
            socket->disconnectFromServer();
            // The reply is written and the socket set to close before the signal goes out.
            if (front)
                emit frontRequested();
        });
    }
}

bool InstanceMessenger::requestFront(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(FrontRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // A reply may arrive in pieces, and each wait gets the full timeout, so the whole exchange can
    // take longer than timeoutMs.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine(MessageLimit) == Taken;
}
