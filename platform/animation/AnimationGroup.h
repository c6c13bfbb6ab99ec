#pragma once

#include "Animation.h"

#include <vector>

// Runs its member animations in the group's local time: a member's begin
// time counts from the group's start, and nothing of a member shows outside
// the group's own active time (unless the group's fill mode holds it).
// Members report no start or stop of their own; the group does.
class AnimationGroup : public Animation {
public:
    static std::shared_ptr<AnimationGroup> animation();
    AnimationGroup() = default;

    std::shared_ptr<Animation> copy() const override;

    const std::vector<std::shared_ptr<Animation>>& animations() const { return m_animations; }
    // Null entries are dropped.
    void setAnimations(std::vector<std::shared_ptr<Animation>> animations);

private:
    void applyAt(LayerState& state, double fraction, double localTime) const override;

    std::vector<std::shared_ptr<Animation>> m_animations;
};
