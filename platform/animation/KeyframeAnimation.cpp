/*
 * Evaluates a keyframe animation in four steps: find the interval of values that holds a fraction,
 * map the fraction into that interval, pace it with the interval's timing function, and
 * interpolate the interval's two values.
 */
#include "KeyframeAnimation.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::animationWithKeyPath(const QString& keyPath)
{
    return std::make_shared<KeyframeAnimation>(keyPath);
}

KeyframeAnimation::KeyframeAnimation(const QString& keyPath)
    : PropertyAnimation(keyPath)
{
}

std::shared_ptr<Animation> KeyframeAnimation::copy() const
{
    return std::make_shared<KeyframeAnimation>(*this);
}

bool KeyframeAnimation::keyTimesFit() const
{
    return m_keyTimes.size() == m_values.size()
        && std::all_of(m_keyTimes.begin(), m_keyTimes.end(),
                       [](double time) { return std::isfinite(time); });
}

double KeyframeAnimation::keyTime(std::size_t index, bool given) const
{
    if (given)
        return m_keyTimes[index];
    // Even spacing: with 3 values, index 1 sits at 0.5. valueAt only gets here with two or more
    // values, so the divisor is never zero.
    return double(index) / double(m_values.size() - 1);
}

std::optional<AnimationValue> KeyframeAnimation::valueAt(double fraction, const AnimationValue&) const
{
    if (m_values.empty())
        return std::nullopt;
    if (m_values.size() == 1 || fraction <= 0)
        return m_values.front();
    const bool given = keyTimesFit();
    const std::size_t last = m_values.size() - 1;
    // The first interval whose end is not before fraction; key times out of
    // order just make some intervals unreachable.
    std::size_t interval = 0;
    while (interval + 1 < last && fraction > keyTime(interval + 1, given))
        ++interval;
    const double start = keyTime(interval, given);
    const double end = keyTime(interval + 1, given);
    // With key times 0, 0.25 and 1 at fraction 0.5, the loop picks interval 1 and gives a local
    // fraction of (0.5 - 0.25) / 0.75 = 0.333. An empty or backward interval jumps to its end
    // value.
    double local = end > start ? (fraction - start) / (end - start) : 1.0;
    local = std::clamp(local, 0.0, 1.0);
    if (interval < m_timingFunctions.size())
        local = m_timingFunctions[interval].evaluate(local);
    return AnimationValue::interpolate(m_values[interval], m_values[interval + 1], local);
}
