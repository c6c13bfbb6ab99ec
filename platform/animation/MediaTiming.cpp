/*
 * Implements the timing arithmetic. The effective getters sanitize the raw settings, and elapsed
 * and phaseAt place a parent time relative to the active interval. basicTimeAt chains phase, fill
 * mode, time offset and basicTimeFromActive to get the time within one pass. startTimeInParent and
 * endTimeInParent give the interval's ends in parent time.
 */
#include "MediaTiming.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Faster than any frame can show; keeps the arithmetic finite.
constexpr double maximumSpeed = 1e12;

// t folded into (0, length] for positive t, with exact multiples of length
// landing on length itself (the end of a pass, not the start of the next).
double wrapInto(double t, double length)
{
    // Zero, or an infinite or non-positive length, passes t through, so fmod never sees them. With
    // length 2, t=5 gives 1, t=4 gives 2 and t=-1 gives 1.
    if (t == 0 || !std::isfinite(length) || length <= 0)
        return t;
    double r = std::fmod(t, length);
    if (r < 0)
        r += length;
    if (r == 0)
        return length;
    return r;
}

// Only NaN is replaced; infinities pass through, so an infinite begin time stays infinite.
double finiteOr(double value, double fallback)
{
    return std::isnan(value) ? fallback : value;
}
} // namespace

double MediaTiming::effectiveDuration() const
{
    if (std::isnan(m_duration) || m_duration <= 0)
        return defaultDuration;
    return m_duration;
}

double MediaTiming::activeDuration() const
{
    // A positive repeatDuration wins outright and the pass length goes unused. Otherwise duration
    // 1, autoreversing, with repeat count 2.5 gives 2 × 2.5 = 5 s. An infinite repeat count gives
    // infinity.
    const double pass = effectiveDuration() * (m_autoreverses ? 2 : 1);
    if (m_repeatDuration > 0)
        return m_repeatDuration;
    const double count = (std::isnan(m_repeatCount) || m_repeatCount <= 0) ? 1 : m_repeatCount;
    return pass * count;
}

double MediaTiming::effectiveBeginTime() const { return finiteOr(m_beginTime, 0); }

double MediaTiming::effectiveSpeed() const
{
    if (std::isnan(m_speed))
        return 1;
    return std::clamp(m_speed, -maximumSpeed, maximumSpeed);
}

double MediaTiming::effectiveTimeOffset() const
{
    // Unlike the begin time, an infinite offset also reads as 0.
    return std::isfinite(m_timeOffset) ? m_timeOffset : 0;
}

double MediaTiming::elapsed(double parentTime) const
{
    const double speed = effectiveSpeed();
    // A zero speed keeps local time at 0 whatever parentTime is, without forming 0 × infinity.
    if (speed == 0)
        return 0;
    const double e = (parentTime - effectiveBeginTime()) * speed;
    // NaN can still come from infinity minus infinity, for example when both parentTime and the
    // begin time are infinite; it reads as 0.
    return std::isnan(e) ? 0 : e;
}

MediaTiming::Phase MediaTiming::phaseAt(double parentTime) const
{
    const double e = elapsed(parentTime);
    if (e < 0)
        return Phase::Before;
    // The interval is half-open: elapsed equal to the active duration is already After, so only a
    // forwards fill holds the end.
    if (e >= activeDuration())
        return Phase::After;
    return Phase::Active;
}

std::optional<double> MediaTiming::basicTimeAt(double parentTime) const
{
    const double active = activeDuration();
    double t = 0;
    // Before maps to the start (0) and After to the end (active), each only under a matching fill
    // mode; otherwise the object shows nothing.
    switch (phaseAt(parentTime)) {
    case Phase::Before:
        if (m_fillMode != FillMode::Backwards && m_fillMode != FillMode::Both)
            return std::nullopt;
        t = 0;
        break;
    case Phase::After:
        if (m_fillMode != FillMode::Forwards && m_fillMode != FillMode::Both)
            return std::nullopt;
        t = active;
        break;
    case Phase::Active:
        t = elapsed(parentTime);
        break;
    }
    // The offset shifts time and then wraps into the active interval: active 3, t 2.5 and offset 1
    // give 3.5, which wraps to 0.5. With an infinite active duration, t is only floored at 0.
    if (const double offset = effectiveTimeOffset(); offset != 0) {
        t += offset;
        t = std::isfinite(active) ? wrapInto(t, active) : std::max(t, 0.0);
    }
    return basicTimeFromActive(t);
}

double MediaTiming::basicTimeFromActive(double active) const
{
    const double duration = effectiveDuration();
    // Infinite active time ends on the pass end, or on 0 when autoreversing, because each reversed
    // cycle finishes back at the start.
    if (!std::isfinite(active))
        return m_autoreverses ? 0 : duration;
    // With duration 1, active 2.3 maps to 0.3 and active 2 maps to 1, the end of the second pass.
    if (!m_autoreverses)
        return std::min(wrapInto(active, duration), duration);
    // Autoreversing folds over a cycle of two passes. With duration 1, active 1.4 stays 1.4 after
    // wrapping and mirrors to 0.6; the clamp absorbs rounding.
    double r = wrapInto(active, 2 * duration);
    if (r > duration)
        r = 2 * duration - r;
    return std::clamp(r, 0.0, duration);
}

double MediaTiming::startTimeInParent() const
{
    if (effectiveSpeed() == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return effectiveBeginTime();
}

double MediaTiming::endTimeInParent() const
{
    const double speed = effectiveSpeed();
    if (speed == 0)
        return std::numeric_limits<double>::quiet_NaN();
    // Dividing by the speed turns local length into parent time, so begin 2, active 3 and speed
    // 0.5 end at 8. A negative speed gives an end before the begin.
    return effectiveBeginTime() + activeDuration() / speed;
}
