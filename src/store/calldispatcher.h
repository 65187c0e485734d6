#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <functional>
#include <memory>

class QThread;

// Every statement, commit and open reaches its database through here. The call runs on a worker
// thread while the window's thread waits in an event loop of its own: the windows repaint from
// what they hold, input to them is held back (all but the wait window's), and no second call
// starts meanwhile. A call that takes longer than ShowWaitAfterMs says so (waitShown) until it
// ends (waitEnded); cancel() ends it at once. Off the main thread, or with no application
// object, calls run in place.
class CallDispatcher : public QObject
{
    Q_OBJECT

public:
    static CallDispatcher &instance();
    static constexpr int ShowWaitAfterMs = 500;
    // How long the window's thread simply blocks before it starts to pump events: most calls
    // are done by then, and nothing else runs in the middle of them.
    static constexpr int QuietWaitMs = 40;

    // Runs the call on the worker and returns what it returned. Throws AppError (Cancelled) when
    // cancel() ended it, and (Busy) when another call is still waiting. db is the connection the
    // call uses: cancel() acts on it.
    bool run(const QSqlDatabase &db, const std::function<bool()> &call);
    // For an open: what the call uses is its own, so a cancel leaves it to finish alone.
    // Returns false when it was left.
    bool runDetached(const std::function<bool()> &call, bool onServer);

    bool isWaiting() const { return m_flight != nullptr; }
    // Throws AppError (Busy) on the main thread while a call waits.
    void refuseWhileWaiting() const;
    // The window whose input passes while a call waits (the wait window with 取消).
    void setInputTarget(QObject *target) { m_inputTarget = target; }

public slots:
    // Asks the server to cancel the statement and, when it does not end at once, drops the
    // connection on this side; a local file's wait for another program's lock ends.
    void cancel();

signals:
    void waitShown(bool onServer); // a server's answer, or a file another program holds
    void waitEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Flight;
    CallDispatcher();
    ~CallDispatcher() override;
    bool dispatch(const std::shared_ptr<Flight> &flight);
    void startWorker();
    bool passesInput(QObject *watched) const;

    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr;
    std::shared_ptr<Flight> m_flight;
    QPointer<QObject> m_inputTarget;
    QList<QPointer<QObject>> m_heldCloses;
};
