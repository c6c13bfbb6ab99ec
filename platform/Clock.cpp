/*
 * Returns the clock installed through setCurrent, or else one lazily built RealClock; installing
 * null brings back the real clock.
 */
#include "Clock.h"

#include "RealClock.h"

#include <atomic>
#include <cmath>

namespace {
std::atomic<Clock*> installedClock{nullptr};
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
    // NaN and negative delays become 0, while infinity passes through.
    if (std::isnan(delay) || delay < 0)
        return 0;
    return delay;
}
