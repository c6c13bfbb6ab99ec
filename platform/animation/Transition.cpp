/*
 * Creates and copies flip transitions. Applying one writes its direction and the current fraction
 * into the state's flip, replacing any flip already there.
 */
#include "Transition.h"

std::shared_ptr<Transition> Transition::animation(Direction direction)
{
    return std::make_shared<Transition>(direction);
}

Transition::Transition(Direction direction)
    : m_direction(direction)
{
}

std::shared_ptr<Animation> Transition::copy() const
{
    return std::make_shared<Transition>(*this);
}

void Transition::applyAt(LayerState& state, double fraction, double) const
{
    state.flip = LayerState::Flip{m_direction, fraction};
}
