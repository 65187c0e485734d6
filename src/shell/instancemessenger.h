#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// A local socket beside the instance lock. The copy holding the lock listens; a second start
// asks it to come to the front instead of opening a window of its own.
class InstanceMessenger : public QObject
{
    Q_OBJECT

public:
    explicit InstanceMessenger(QObject *parent = nullptr);

    static QString socketPath();

    // For the copy that holds the instance lock. A socket left by a crashed copy is stale (the
    // lock is ours) and is replaced. False when nobody can be heard; the program runs anyway.
    bool listen();
    // Stops listening and removes the socket.
    void close();

    // For a second start: true when the running copy took the request.
    static bool requestFront(int timeoutMs = 2000);

signals:
    void frontRequested();

private:
    void acceptConnection();

    QLocalServer *m_server = nullptr;
};
