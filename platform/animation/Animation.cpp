/*
 * Turns parent time into paced progress for applyAt, and applies nothing when basicTimeAt yields
 * no time.
 */
#include "Animation.h"

#include <cmath>

void Animation::apply(LayerState& state, double parentTime) const
{
    const std::optional<double> basicTime = basicTimeAt(parentTime);
    if (!basicTime)
        return;
    const double duration = effectiveDuration();
    if (!std::isfinite(duration)) {
        // A pass that never ends never moves past its start.
        applyAt(state, 0, *basicTime);
        return;
    }
    // Example: duration 2 and basic time 1 give fraction 0.5. If the curve maps that to 0.8,
    // applyAt gets a localTime of 1.6, so pacing also moves the seconds.
    double fraction = *basicTime / duration;
    if (m_timingFunction)
        fraction = m_timingFunction->evaluate(fraction);
    applyAt(state, fraction, fraction * duration);
}
