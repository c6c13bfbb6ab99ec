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

void RealClock::arm(TaskId id, double delay)
{
    // QTimer counts in whole milliseconds with an int; longer delays than
    // that (about 24 days) are capped, which no behaviour of ours reaches.
    const double ms = std::ceil(delay * 1000.0);
    const int interval = ms >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                               : static_cast<int>(ms);
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    if (QCoreApplication* app = QCoreApplication::instance())
        timer->moveToThread(app->thread());
    QObject::connect(timer, &QTimer::timeout, timer, [this, id] {
        // Forget the timer before running the task, so the task may schedule
        // or cancel freely.
        if (QTimer* fired = m_timers.take(id))
            fired->deleteLater();
        runTask(id);
    });
    m_timers.insert(id, timer);
    timer->start(interval);
}

void RealClock::disarm(TaskId id)
{
    // Only a timer that has not fired is still listed, so none is in the
    // middle of its own signal here and it can go at once (also when no
    // event loop is left to delete it later, as at exit).
    delete m_timers.take(id);
}
