#include "RealClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <cmath>
#include <limits>

RealClock::RealClock()
{
    m_elapsed.start();
}

RealClock::~RealClock()
{
    for (QTimer* timer : std::as_const(m_timers))
        delete timer;
}

double RealClock::now() const
{
    return m_elapsed.nsecsElapsed() / 1e9;
}

double RealClock::wallTime() const
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

Clock::TaskId RealClock::schedule(double delay, Task task)
{
    // QTimer counts in whole milliseconds with an int; longer delays than
    // that (about 24 days) are capped, which no behaviour of ours reaches.
    const double ms = std::ceil(sanitizedDelay(delay) * 1000.0);
    const int interval = ms >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                               : static_cast<int>(ms);
    const TaskId id = m_nextId++;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    if (QCoreApplication* app = QCoreApplication::instance())
        timer->moveToThread(app->thread());
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, task = std::move(task)] {
        // Forget the timer before running the task, so the task may schedule
        // or cancel freely.
        if (QTimer* fired = m_timers.take(id))
            fired->deleteLater();
        task();
    });
    m_timers.insert(id, timer);
    timer->start(interval);
    return id;
}

void RealClock::cancel(TaskId id)
{
    if (QTimer* timer = m_timers.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}
