#pragma once

#include "Animation.h"

// A transition between a layer's old and new content. The one kind made is
// the flip about the vertical axis; the layer's presentation carries its
// progress (LayerState::flip) and the view draws the turning content. It is
// added under the key "transition".
class Transition : public Animation {
public:
    using Direction = LayerState::Flip::Direction;

    static std::shared_ptr<Transition> animation(Direction direction);
    explicit Transition(Direction direction);

    std::shared_ptr<Animation> copy() const override;

    Direction direction() const { return m_direction; }

private:
    void applyAt(LayerState& state, double fraction, double localTime) const override;

    Direction m_direction;
};
