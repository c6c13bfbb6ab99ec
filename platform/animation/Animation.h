#pragma once

#include "LayerState.h"
#include "MediaTiming.h"
#include "TimingFunction.h"

#include <functional>
#include <memory>
#include <optional>

// The base of every layer animation: timing (MediaTiming), an optional
// pacing curve over the whole duration, what happens when it completes, and
// the callables told when it starts and stops.
//
// A layer adds a copy of the animation (copy()), so changing an animation
// after adding it does not change the running one, and one animation may be
// added to many layers. The copy keeps the callables: each added copy
// reports its own start and stop, to the copy.
class Animation : public MediaTiming {
public:
    using DidStart = std::function<void(Animation& animation)>;
    // finished is true when the animation ran to the end of its active time,
    // false when it was removed or replaced before.
    using DidStop = std::function<void(Animation& animation, bool finished)>;

    virtual ~Animation() = default;

    // An independent copy (members of a group included).
    virtual std::shared_ptr<Animation> copy() const = 0;

    // Paces the whole duration; none means linear.
    const std::optional<TimingFunction>& timingFunction() const { return m_timingFunction; }
    void setTimingFunction(std::optional<TimingFunction> function) { m_timingFunction = function; }
    // Whether the layer drops the animation when it completes (default true).
    bool isRemovedOnCompletion() const { return m_removedOnCompletion; }
    void setRemovedOnCompletion(bool removed) { m_removedOnCompletion = removed; }

    const DidStart& didStart() const { return m_didStart; }
    void setDidStart(DidStart callback) { m_didStart = std::move(callback); }
    const DidStop& didStop() const { return m_didStop; }
    void setDidStop(DidStop callback) { m_didStop = std::move(callback); }

    // Applies the animation's effect at parentTime (in its parent's time:
    // the layer's, or the enclosing group's local time) on top of state.
    void apply(LayerState& state, double parentTime) const;

protected:
    Animation() = default;
    Animation(const Animation&) = default;
    Animation& operator=(const Animation&) = default;

    // fraction is the paced progress through one pass (0 to 1) and
    // localTime the same progress in seconds of the animation's duration.
    virtual void applyAt(LayerState& state, double fraction, double localTime) const = 0;

private:
    std::optional<TimingFunction> m_timingFunction;
    bool m_removedOnCompletion = true;
    DidStart m_didStart;
    DidStop m_didStop;
};
