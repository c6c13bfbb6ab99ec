/*
 * Resolves the key path name to its LayerKeyPath once at construction. Each application reads the
 * underlying value, lets the subclass compute one, and writes it back.
 */
#include "PropertyAnimation.h"

#include "LayerKeyPath.h"

PropertyAnimation::PropertyAnimation(const QString& keyPath)
    : m_keyPathName(keyPath)
    , m_keyPath(LayerKeyPath::find(keyPath))
{
}

void PropertyAnimation::applyAt(LayerState& state, double fraction, double) const
{
    if (!m_keyPath)
        return;
    if (std::optional<AnimationValue> value = valueAt(fraction, m_keyPath->read(state)))
        m_keyPath->write(state, *value);
}
