/*
 * Runs each database call on a single worker thread while the main thread waits. The waiting is a
 * short blocking wait on a condition variable, then a nested event loop with an application-wide
 * event filter that holds back input. A Flight is shared by the caller and the queued worker task,
 * and its mutex guards the completion state, the cancel flag and the loop pointer. m_flight marks
 * the call in progress: the filter and cancel() act on it, and a second dispatch from the main
 * thread throws Busy. Calls made off the main thread, or with no application object, run in place.
 */
#include "store/calldispatcher.h"

#include "store/apperror.h"
#include "store/connectionhandle.h"
#include "store/storefault.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <condition_variable>
#include <mutex>

namespace {
// After asking the server to cancel, how long it may take to say so before the connection is cut.
constexpr int CancelGraceMs = 200;

// Event types the filter swallows during a wait; Close is among them, so a window cannot close in
// the middle of a call.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}
} // namespace

// One call on its way: shared with the worker, which may finish after the caller has gone.
struct CallDispatcher::Flight
{
    std::function<bool()> call;
    QSqlDatabase db; // what cancel() acts on; invalid for a detached call
    bool detached = false;
    // Passed on to waitShown so the wait window can say what it is waiting for.
    bool onServer = false;

    // Guards done, result, cancelled and loop, and db once the worker task is queued.
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    bool result = false;
    bool cancelled = false;
    // Set only while dispatch pumps events; the worker queues quit on it, and cancel() of a
    // detached call quits it directly.
    QEventLoop *loop = nullptr;
};

CallDispatcher &CallDispatcher::instance()
{
    // Created on first use and never deleted, so no destructor runs at exit.
    static CallDispatcher *dispatcher = new CallDispatcher;
    return *dispatcher;
}

CallDispatcher::CallDispatcher() = default;

CallDispatcher::~CallDispatcher() = default;

// Called lazily by the first dispatch. The thread and its worker object delete themselves when the
// thread finishes, so dispatch can drop its pointers after quit() without leaking them.
void CallDispatcher::startWorker()
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("velmora-database"));
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
    // The worker goes with the application; one still busy is left to the process's end.
    QObject::connect(qApp, &QObject::destroyed, m_thread, [thread = m_thread] {
        thread->quit();
        thread->wait(2000);
    });
}

bool CallDispatcher::run(const QSqlDatabase &db, const std::function<bool()> &call)
{
    auto flight = std::make_shared<Flight>();
    flight->call = call;
    flight->db = db;
    flight->onServer = ConnectionHandle::isServer(db);
    return dispatch(flight);
}

// No db is kept, so cancel() only ends the wait and the call goes on running on the worker.
bool CallDispatcher::runDetached(const std::function<bool()> &call, bool onServer)
{
    auto flight = std::make_shared<Flight>();
    flight->call = call;
    flight->detached = true;
    flight->onServer = onServer;
    return dispatch(flight);
}

bool CallDispatcher::dispatch(const std::shared_ptr<Flight> &flight)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return flight->call();
    // The nested event loop can reach another dispatch from an event handler; this throws Busy
    // instead of starting a second call.
    refuseWhileWaiting();
    if (!m_thread)
        startWorker();
    ConnectionHandle::resetLocalCut();
    // Set before the task is queued, so cancel() and the event filter see the call from its start.
    m_flight = flight;
    // The task holds its own shared_ptr, so the Flight outlives dispatch when a detached call is
    // left running.
    QMetaObject::invokeMethod(m_worker, [flight] {
        const bool result = flight->call();
        std::lock_guard lock(flight->mutex);
        flight->result = result;
        flight->done = true;
        flight->db = QSqlDatabase(); // no handle outlives the call: a release closes it
        flight->doneSignal.notify_all();
        if (flight->loop)
            QMetaObject::invokeMethod(flight->loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    bool shown = false;
    {
        std::unique_lock lock(flight->mutex);
        // A plain blocking wait of QuietWaitMs (40 ms) with no events processed; a call that
        // finishes in 10 ms returns without a loop, filter or timer.
        if (!flight->doneSignal.wait_for(lock, std::chrono::milliseconds(QuietWaitMs),
                                         [&flight] { return flight->done; })) {
            // The loop is registered while the lock is still held. The worker must take the same
            // lock to set done, so it either finds the loop and queues quit, or finished before
            // wait_for gave up.
            QEventLoop loop;
            flight->loop = &loop;
            lock.unlock();
            app->installEventFilter(this);
            QTimer showWait;
            showWait.setSingleShot(true);
            // Fires ShowWaitAfterMs (500 ms) after the quiet wait, so about 540 ms after the call
            // began; the timer dies with this scope, so it cannot fire late.
            connect(&showWait, &QTimer::timeout, this, [this, &shown, &flight] {
                shown = true;
                emit waitShown(flight->onServer);
            });
            showWait.start(ShowWaitAfterMs);
            loop.exec();
            app->removeEventFilter(this);
            // Closes held during the wait are replayed, queued, once the filter is gone; QPointer
            // skips windows deleted in the meantime.
            for (const QPointer<QObject> &window : std::exchange(m_heldCloses, {}))
                if (window)
                    QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
            lock.lock();
            // Cleared under the lock so the worker never queues quit on the loop after it has been
            // destroyed.
            flight->loop = nullptr;
        }
    }
    // Cleared before waitEnded, so its handlers may start a new call.
    m_flight.reset();
    if (shown)
        emit waitEnded();

    std::lock_guard lock(flight->mutex);
    // Only a detached call that was cancelled gets here unfinished. The thread quits after its
    // current task, and the null pointers make the next dispatch start a fresh worker.
    if (!flight->done) {
        // A detached call left to finish alone: what it uses is its own.
        m_thread->quit();
        m_thread = nullptr;
        m_worker = nullptr;
    }
    // A call that completed successfully wins over a late cancel and returns true; a call that
    // failed or is still running throws Cancelled.
    if (flight->cancelled && !(flight->done && flight->result))
        throw AppError(StoreFault::cancelledText(), {}, AppError::Kind::Cancelled);
    return flight->result;
}

void CallDispatcher::refuseWhileWaiting() const
{
    QCoreApplication *app = QCoreApplication::instance();
    if (m_flight && app && QThread::currentThread() == app->thread())
        throw AppError(QStringLiteral("正在等待数据库的回答，请稍候再操作。这一步没有执行。"), {},
                       AppError::Kind::Busy);
}

void CallDispatcher::cancel()
{
    // Held by copy so the grace timer below keeps the Flight alive.
    const std::shared_ptr<Flight> flight = m_flight;
    if (!flight)
        return;
    {
        std::lock_guard lock(flight->mutex);
        // A second cancel, or one after completion, does nothing.
        if (flight->done || flight->cancelled)
            return;
        flight->cancelled = true;
        if (flight->detached) {
            if (flight->loop)
                flight->loop->quit();
            return;
        }
    }
    if (!ConnectionHandle::isServer(flight->db)) {
        ConnectionHandle::cut(flight->db);
        return;
    }
    ConnectionHandle::askCancel(flight->db);
    // After CancelGraceMs (200 ms), the connection is cut if the server still has not ended the
    // statement.
    QTimer::singleShot(CancelGraceMs, this, [flight] {
        std::lock_guard lock(flight->mutex);
        if (!flight->done)
            ConnectionHandle::cut(flight->db);
    });
}

bool CallDispatcher::passesInput(QObject *watched) const
{
    // Walks the parent chain, so the input target and every widget under it receive input.
    for (QObject *object = watched; object; object = object->parent()) {
        if (object == m_inputTarget)
            return true;
    }
    return false;
}

bool CallDispatcher::eventFilter(QObject *watched, QEvent *event)
{
    // Widgets only: a window's input reaches its widgets through here again.
    if (!m_flight || !watched->isWidgetType() || !isInput(event->type()) || passesInput(watched))
        return false;
    // A window closed meanwhile closes once the call is done: the wish is kept, not dropped.
    if (event->type() == QEvent::Close && !m_heldCloses.contains(watched))
        m_heldCloses.append(watched);
    // Returning true stops delivery; ignore() leaves the event not accepted.
    event->ignore();
    return true;
}
