/*
 * Holds member animations and applies them in order at the group's paced local time, so later
 * members build on the state left by earlier ones.
 */
#include "AnimationGroup.h"

#include <algorithm>

std::shared_ptr<AnimationGroup> AnimationGroup::animation()
{
    return std::make_shared<AnimationGroup>();
}

std::shared_ptr<Animation> AnimationGroup::copy() const
{
    // Copying the vector shares the member pointers, so each member is replaced by its own copy
    // and the new group shares none with this one.
    auto group = std::make_shared<AnimationGroup>(*this);
    for (std::shared_ptr<Animation>& member : group->m_animations)
        member = member->copy();
    return group;
}

void AnimationGroup::setAnimations(std::vector<std::shared_ptr<Animation>> animations)
{
    std::erase(animations, nullptr);
    m_animations = std::move(animations);
}

void AnimationGroup::applyAt(LayerState& state, double, double localTime) const
{
    // fraction is unused: members get seconds, and each member's own timing turns them into its
    // own progress.
    for (const std::shared_ptr<Animation>& member : m_animations)
        member->apply(state, localTime);
}
