#pragma once

#include "Clock.h"

#include <map>
#include <set>
#include <utility>

// A clock for tests: time stands still until advance() moves it, firing the
// tasks that fall due in time order (tasks due at the same time in the order
// they were scheduled). Between tasks the run loop's posted work is drained,
// so "at the end of this turn" work happens before the next task runs.
class ManualClock : public Clock {
public:
    explicit ManualClock(double wallTime = 1'800'000'000.0);

    double now() const override { return m_now; }
    double wallTime() const override { return m_wallStart + m_now; }

    // Moves time forward by seconds (negative, NaN or infinite counts as 0), running every
    // task due on the way, including tasks those tasks schedule.
    void advance(double seconds);
    // Runs the tasks due now without moving time.
    void runDue() { advance(0); }

protected:
    void arm(TaskId id, double delay) override;
    void disarm(TaskId id) override;

private:
    // Ordered by (due time, order of scheduling).
    std::set<std::pair<double, TaskId>> m_queue;
    std::map<TaskId, double> m_dueById;
    double m_now = 0;
    double m_wallStart;
};
