#include "Timer.h"

#include <cmath>

namespace {
constexpr double minimumRepeatInterval = 0.0001;
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Action action)
{
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(action)));
    timer->arm();
    return timer;
}

Timer::Timer(double interval, bool repeats, Action action)
    : m_interval(interval)
    , m_repeats(repeats)
    , m_action(std::move(action))
{
    if (m_repeats && !(m_interval > 0))
        m_interval = minimumRepeatInterval;
}

Timer::~Timer() = default;

void Timer::arm()
{
    // The pending task holds the timer: that is the run loop's reference.
    m_pending = Clock::current().schedule(m_interval, [self = shared_from_this()] { self->fire(); });
}

void Timer::fire()
{
    if (!m_valid)
        return;
    if (!m_repeats)
        m_valid = false;
    // Keep the timer alive through its action even if the action drops the
    // last outside reference.
    auto protector = shared_from_this();
    m_firing = true;
    m_action(*this);
    m_firing = false;
    if (m_valid)
        arm();
    else
        m_action = nullptr;
}

void Timer::invalidate()
{
    if (!m_valid)
        return;
    m_valid = false;
    // Cancelling drops the run loop's reference, which may be the last one.
    auto protector = shared_from_this();
    m_pending.cancel();
    // Dropping the action breaks cycles through what it captured; while it
    // runs, fire() drops it afterwards.
    if (!m_firing)
        m_action = nullptr;
}
