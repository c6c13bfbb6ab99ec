#pragma once

#include <cstdint>
#include <functional>

// The source of time for every timed behaviour: timers, delayed calls,
// animations and dates. Production runs on RealClock; tests install a
// ManualClock and advance it, so no test waits for real time to pass.
class Clock {
public:
    using Task = std::function<void()>;
    using TaskId = std::uint64_t;

    virtual ~Clock() = default;

    // Seconds on a monotonic scale; only differences are meaningful.
    virtual double now() const = 0;
    // Seconds since 1970-01-01 00:00 UTC.
    virtual double wallTime() const = 0;

    // Runs task once on the main thread after delay seconds (at the earliest
    // on a later turn of the run loop). A negative or NaN delay counts as 0.
    virtual TaskId schedule(double delay, Task task) = 0;
    // Forgets a scheduled task; unknown or already-run ids are ignored.
    virtual void cancel(TaskId id) = 0;

    // The clock in use. A RealClock unless a test installed another one.
    static Clock& current();
    // Installs clock as the current one; nullptr restores the real clock.
    // The caller keeps ownership and must uninstall it before destroying it.
    static void setCurrent(Clock* clock);

    // A number no other clock of this process had: tells a clock from a
    // destroyed one that stood at the same address.
    std::uint64_t serial() const { return m_serial; }
    // Whether clock (with that serial) is the current clock. Safe with a
    // dangling pointer: only the current clock is read.
    static bool isCurrent(const Clock* clock, std::uint64_t serial);

protected:
    Clock();
    static double sanitizedDelay(double delay);

private:
    std::uint64_t m_serial;
};
