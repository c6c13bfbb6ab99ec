#pragma once

#include "Clock.h"

#include <functional>
#include <memory>

// A scheduled timer on the main run loop. The run loop keeps a scheduled
// timer alive: a one-shot timer until it fires, a repeating one until
// invalidate(). Holders may keep a std::weak_ptr or a shared_ptr.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Action = std::function<void(Timer&)>;

    // Schedules a timer that fires action after interval seconds, and every
    // interval seconds after that when repeats is true. A repeating interval
    // that is not positive (or NaN) becomes 0.1 ms so it cannot spin forever.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Action action);

    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Stops the timer for good; safe to call from inside its own action.
    void invalidate();
    bool isValid() const { return m_valid; }
    double interval() const { return m_interval; }
    bool repeats() const { return m_repeats; }

private:
    Timer(double interval, bool repeats, Action action);
    void arm();
    void fire();

    double m_interval;
    bool m_repeats;
    bool m_valid = true;
    bool m_firing = false;
    Action m_action;
    ClockTask m_pending;
};
