#pragma once

#include "PropertyAnimation.h"
#include "TimingFunction.h"

#include <vector>

// Moves a property through a list of values. Key times (fractions of the
// duration, one per value) say when each value is reached; without them, or
// when they do not fit the values (another count, a value that is not a
// number), the values are spaced evenly. Timing functions pace each interval
// between two values; an interval without one is linear.
class KeyframeAnimation : public PropertyAnimation {
public:
    static std::shared_ptr<KeyframeAnimation> animationWithKeyPath(const QString& keyPath);
    explicit KeyframeAnimation(const QString& keyPath);

    std::shared_ptr<Animation> copy() const override;

    const std::vector<AnimationValue>& values() const { return m_values; }
    void setValues(std::vector<AnimationValue> values) { m_values = std::move(values); }
    const std::vector<double>& keyTimes() const { return m_keyTimes; }
    void setKeyTimes(std::vector<double> keyTimes) { m_keyTimes = std::move(keyTimes); }
    const std::vector<TimingFunction>& timingFunctions() const { return m_timingFunctions; }
    void setTimingFunctions(std::vector<TimingFunction> functions)
    {
        m_timingFunctions = std::move(functions);
    }

private:
    std::optional<AnimationValue> valueAt(double fraction,
                                          const AnimationValue& underlying) const override;
    bool keyTimesFit() const;
    double keyTime(std::size_t index, bool given) const;

    std::vector<AnimationValue> m_values;
    std::vector<double> m_keyTimes;
    std::vector<TimingFunction> m_timingFunctions;
};
