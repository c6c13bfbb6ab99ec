#pragma once

#include "Animation.h"
#include "AnimationValue.h"

#include <QString>

class LayerKeyPath;

// An animation of one layer property, named by a key path ("opacity",
// "transform.scale", ...). A key path that layers do not have is kept but
// animates nothing.
class PropertyAnimation : public Animation {
public:
    const QString& keyPath() const { return m_keyPathName; }

protected:
    explicit PropertyAnimation(const QString& keyPath);

    // The value shown at fraction, given the value the property has beneath
    // this animation; nothing when there is no value to show.
    virtual std::optional<AnimationValue> valueAt(double fraction,
                                                  const AnimationValue& underlying) const = 0;

private:
    void applyAt(LayerState& state, double fraction, double localTime) const final;

    QString m_keyPathName;
    const LayerKeyPath* m_keyPath;
};
