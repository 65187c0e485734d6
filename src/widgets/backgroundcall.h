#pragma once

#include <QEventLoop>
#include <QThread>
#include <memory>
#include <utility>

// Runs work on a thread of its own while the event loop goes on (windows repaint, timers tick),
// and returns its result. The caller keeps the user from starting anything else meanwhile. work
// must touch nothing of the calling thread's (no widgets, no named connections).
class BackgroundCall
{
public:
    template <typename Work> static auto run(Work work)
    {
        using Result = decltype(work());
        Result result{};
        QEventLoop loop;
        std::unique_ptr<QThread> thread(QThread::create([&result, &work] { result = work(); }));
        QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
        thread->start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        thread->wait();
        return result;
    }
};
