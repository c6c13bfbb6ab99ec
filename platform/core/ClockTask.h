#pragma once

#include <cstdint>
#include <memory>

class Clock;

// The owner's handle on a task scheduled with Clock::schedule(). Destroying
// the handle or calling cancel() cancels the task unless it already ran.
// Either side may go first: once the clock is destroyed the handle only
// reports that nothing is pending, and destroying it does nothing. Move-only;
// main thread only, like the clock.
class ClockTask {
public:
    ClockTask() = default;
    ~ClockTask();
    ClockTask(ClockTask&& other) noexcept;
    // Cancels the task this handle held before taking over other's.
    ClockTask& operator=(ClockTask&& other) noexcept;
    ClockTask(const ClockTask&) = delete;
    ClockTask& operator=(const ClockTask&) = delete;

    // Forgets the task unless it ran already. Its callable (and what it
    // captured) is released before this returns.
    void cancel();
    // Lets the task run without an owner: the handle no longer cancels it.
    void detach();

    // Whether the task still waits to run: not run, not cancelled, and its
    // clock still exists.
    bool isPending() const;
    // Whether the task still waits to run on clock.
    bool isPendingOn(const Clock& clock) const;

private:
    friend class Clock;
    ClockTask(std::weak_ptr<Clock*> clock, std::uint64_t id);

    std::weak_ptr<Clock*> m_clock; // expires with the clock
    std::uint64_t m_id = 0;
};
