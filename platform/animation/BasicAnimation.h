#pragma once

#include "PropertyAnimation.h"

#include <optional>

// Moves a property from one value to another. A missing end stands for the
// value the property has beneath the animation (its model value unless other
// animations change it), so an animation with neither end shows no change.
class BasicAnimation : public PropertyAnimation {
public:
    static std::shared_ptr<BasicAnimation> animationWithKeyPath(const QString& keyPath);
    explicit BasicAnimation(const QString& keyPath);

    std::shared_ptr<Animation> copy() const override;

    const std::optional<AnimationValue>& fromValue() const { return m_from; }
    void setFromValue(std::optional<AnimationValue> value) { m_from = std::move(value); }
    const std::optional<AnimationValue>& toValue() const { return m_to; }
    void setToValue(std::optional<AnimationValue> value) { m_to = std::move(value); }

private:
    std::optional<AnimationValue> valueAt(double fraction,
                                          const AnimationValue& underlying) const override;

    std::optional<AnimationValue> m_from;
    std::optional<AnimationValue> m_to;
};
