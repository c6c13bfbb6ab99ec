#pragma once

#include "Clock.h"

#include <QElapsedTimer>
#include <QHash>

class QTimer;

// Real time: a monotonic timer for now(), the system clock for wallTime(),
// and one single-shot QTimer on the main thread per scheduled task.
class RealClock : public Clock {
public:
    RealClock();
    ~RealClock() override;

    double now() const override;
    double wallTime() const override;

protected:
    void arm(TaskId id, double delay) override;
    void disarm(TaskId id) override;

private:
    QElapsedTimer m_elapsed;
    QHash<TaskId, QTimer*> m_timers;
};
