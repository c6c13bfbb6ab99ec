#include "Clock.h"

#include "RealClock.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<Clock*> installedClock{nullptr};
std::atomic<std::uint64_t> nextSerial{1};
}

Clock::Clock()
    : m_serial(nextSerial.fetch_add(1))
{
}

bool Clock::isCurrent(const Clock* clock, std::uint64_t serial)
{
    const Clock& current = Clock::current();
    return &current == clock && current.serial() == serial;
}

Clock& Clock::current()
{
    if (Clock* clock = installedClock.load())
        return *clock;
    static RealClock realClock;
    return realClock;
}

void Clock::setCurrent(Clock* clock)
{
    installedClock.store(clock);
}

double Clock::sanitizedDelay(double delay)
{
    if (std::isnan(delay) || delay < 0)
        return 0;
    return delay;
}
