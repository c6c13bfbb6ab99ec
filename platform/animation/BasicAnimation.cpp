/*
 * Creates, copies and evaluates animations that blend a from value into a to value, using the
 * underlying value for an unset end.
 */
#include "BasicAnimation.h"

std::shared_ptr<BasicAnimation> BasicAnimation::animationWithKeyPath(const QString& keyPath)
{
    return std::make_shared<BasicAnimation>(keyPath);
}

BasicAnimation::BasicAnimation(const QString& keyPath)
    : PropertyAnimation(keyPath)
{
}

std::shared_ptr<Animation> BasicAnimation::copy() const
{
    return std::make_shared<BasicAnimation>(*this);
}

std::optional<AnimationValue> BasicAnimation::valueAt(double fraction,
                                                      const AnimationValue& underlying) const
{
    // With neither end set, every fraction gives back the underlying value.
    return AnimationValue::interpolate(m_from.value_or(underlying), m_to.value_or(underlying),
                                       fraction);
}
