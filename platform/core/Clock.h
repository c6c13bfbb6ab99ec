#pragma once

#include "ClockTask.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

// The source of time for every timed behaviour: timers, delayed calls,
// animations and dates. Production runs on RealClock; tests install a
// ManualClock and advance it, so no test waits for real time to pass.
//
// The clock keeps the scheduled tasks; a subclass decides when each falls
// due (arm) and hands it back to run (runTask). Main thread only.
class Clock {
public:
    using Task = std::function<void()>;

    virtual ~Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // Seconds on a monotonic scale; only differences are meaningful.
    virtual double now() const = 0;
    // Seconds since 1970-01-01 00:00 UTC.
    virtual double wallTime() const = 0;

    // Runs task once on the main thread after delay seconds (at the earliest
    // on a later turn of the run loop). A negative or NaN delay counts as 0.
    // The handle owns the task: dropping it cancels the task (see ClockTask).
    // While the clock is being destroyed a task is dropped unrun.
    [[nodiscard]] ClockTask schedule(double delay, Task task);
    // How many tasks wait to run.
    std::size_t pendingCount() const { return m_tasks.size(); }

    // The clock in use. A RealClock unless a test installed another one.
    static Clock& current();
    // Installs clock as the current one; nullptr restores the real clock.
    // The caller keeps ownership and must uninstall it before destroying it.
    static void setCurrent(Clock* clock);

protected:
    using TaskId = std::uint64_t;

    Clock();
    static double sanitizedDelay(double delay);

    // Arranges for runTask(id) after delay seconds (already sanitized).
    virtual void arm(TaskId id, double delay) = 0;
    // Drops the arrangement for a task cancelled before it ran.
    virtual void disarm(TaskId id) = 0;
    // Runs the task unless it was cancelled in the meantime.
    void runTask(TaskId id);

private:
    friend class ClockTask;
    void cancel(TaskId id);
    bool isScheduled(TaskId id) const { return id != 0 && m_tasks.contains(id); }

    std::unordered_map<TaskId, Task> m_tasks;
    TaskId m_nextId = 1;
    bool m_closed = false; // being destroyed
    // The handles' way back to this clock; it expires when the clock goes.
    std::shared_ptr<Clock*> m_link;
};
