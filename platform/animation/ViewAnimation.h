#pragma once

#include "LayerState.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Layer;
class View;

// View animation blocks: between beginAnimations() and commitAnimations(),
// changes to a view's frame, centre, bounds and alpha become layer
// animations with the block's settings, and a view's subview changes can be
// shown as a flip. View exposes these as its static members.
//
// Blocks nest: a block begun inside another starts with the enclosing
// block's settings, and all start together when the outermost one commits.
// Each block's did-stop callable runs once, on the main loop, when all of its
// animations have stopped (after the delay and duration when it animated
// nothing), with its identifier, context and whether all of them finished.
// An animation replaced by a later change in the same block does not count
// as cut short. Main thread only.
class ViewAnimation {
public:
    // The platform's codes.
    enum class Curve { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };
    enum class Transition { None = 0, FlipFromLeft = 1, FlipFromRight = 2, CurlUp = 3, CurlDown = 4 };

    using WillStart = std::function<void(const QString& animationID, void* context)>;
    using DidStop = std::function<void(const QString& animationID, bool finished, void* context)>;

    static constexpr double defaultDuration = 0.2;

    static void beginAnimations(const QString& animationID, void* context);
    static void commitAnimations();

    // Settings of the innermost open block; outside a block they do nothing.
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(Curve curve);
    static void setAnimationRepeatCount(double count);
    static void setAnimationRepeatAutoreverses(bool autoreverses);
    // Starts changes from what is on screen instead of from the model when a
    // property is still animating.
    static void setAnimationBeginsFromCurrentState(bool fromCurrentState);
    // Kept alive until the block's did-stop has run.
    static void setAnimationDelegate(std::shared_ptr<void> delegate);
    static void setAnimationWillStartSelector(WillStart callback);
    static void setAnimationDidStopSelector(DidStop callback);
    // Shows the subview changes of view made in this block as a flip. The
    // view's current image is taken now; with cache, the new content is
    // taken once when the block commits, else it is drawn live.
    static void setAnimationTransition(Transition transition, View* view, bool cache);

    // With animations disabled, changes inside a block apply at once.
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    // Whether a change made now would be animated.
    static bool isRecording();

    // Called by View when a view in a view tree changes its layer's model
    // from before to after: animates what changed with the innermost block.
    static void recordChange(Layer& layer, const LayerState& before, const LayerState& after);

private:
    struct Block;
    struct Completion;
    struct PendingAnimation;

    static std::vector<std::unique_ptr<Block>>& openBlocks();
    static Block* innermost();
    static void animate(Layer& layer, const QString& keyPath, const LayerState& before,
                        const LayerState& after);
    static void startTransition(Block& block);
};
