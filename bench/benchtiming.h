#pragma once

// What the benchmarks share: a time as the wall clock and the thread's CPU saw it, and a watch
// on a widget's paints, so that a step is timed until its rows are really on screen.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QWidget>
#include <algorithm>
#include <time.h>

struct Span
{
    double wall = 0;
    double cpu = 0;
};

inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Wall-clock and thread CPU time of a step. The machines these run on are shared: a step's CPU
// time is what it costs whatever else runs; its wall time is what a user waits for.
template <typename Step> Span timed(Step step)
{
    QElapsedTimer clock;
    clock.start();
    const double cpu = threadCpuMs();
    step();
    return {clock.nsecsElapsed() / 1e6, threadCpuMs() - cpu};
}

// Each column's own median.
inline Span median(const QList<Span> &spans)
{
    QList<double> walls, cpus;
    for (const Span &span : spans) {
        walls << span.wall;
        cpus << span.cpu;
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls.at(walls.size() / 2), cpus.at(cpus.size() / 2)};
}

class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }

    int count() const { return m_paints; }
    // Until a paint after the `seen`th; a paint that never comes ends the benchmark.
    void waitAfter(int seen)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_paints == seen && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (m_paints == seen)
            qFatal("the grid was not painted");
    }
    // Asks for a paint and waits for it.
    void waitForPaint()
    {
        const int seen = m_paints;
        m_widget->update();
        waitAfter(seen);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    QWidget *m_widget;
    int m_paints = 0;
};
