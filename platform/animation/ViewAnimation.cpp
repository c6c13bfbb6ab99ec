/*
 * Records layer changes made between beginAnimations and commitAnimations as BasicAnimations,
 * using a stack of open blocks whose settings nested blocks inherit. Each animation carries a
 * PendingAnimation that counts down its block's shared Completion, and once the block is committed
 * and the count reaches zero, the did-stop callback runs once. A flip transition is imaged when
 * set and started at commit as a Transition animation plus a drawing effect on the view. Each
 * block holds a Transaction open so delayed animations share one begin time.
 */
#include "ViewAnimation.h"

#include "BasicAnimation.h"
#include "platform/core/RunLoop.h"
#include "FlipTransitionEffect.h"
#include "Layer.h"
#include "LayerKeyPath.h"
#include "Transaction.h"
#include "Transition.h"
#include "platform/view/View.h"

#include <cmath>

namespace {
// Images of the turning view are taken at twice the point size so the flip
// stays sharp on a scaled-up screen.
constexpr double transitionImageScale = 2.0;

// EaseInOut, and any value outside the enum, get ease-in-ease-out.
TimingFunction timingFunction(ViewAnimation::Curve curve)
{
    using Name = TimingFunction::Name;
    switch (curve) {
    case ViewAnimation::Curve::EaseIn:
        return TimingFunction::functionWithName(Name::EaseIn);
    case ViewAnimation::Curve::EaseOut:
        return TimingFunction::functionWithName(Name::EaseOut);
    case ViewAnimation::Curve::Linear:
        return TimingFunction::functionWithName(Name::Linear);
    case ViewAnimation::Curve::EaseInOut:
        break;
    }
    return TimingFunction::functionWithName(Name::EaseInEaseOut);
}

// NaN, infinities and negatives all become 0, so -1 gives 0 and 0.3 stays 0.3.
double nonNegative(double seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0; }
} // namespace

// What is left of a committed block: the callables and the count of its
// animations still running.
struct ViewAnimation::Completion {
    QString identifier;
    void* context = nullptr;
    std::shared_ptr<void> delegate;
    DidStop didStop;
    // Counts animations added but not yet stopped. The count can reach zero while the block is
    // still open, which is why animationStopped also checks committed.
    int pending = 0;
    // Stays true only if every animation finished or was superseded.
    bool allFinished = true;
    bool committed = false;
    bool reported = false;

    void animationStopped(bool finished)
    {
        --pending;
        allFinished = allFinished && finished;
        if (committed && pending == 0)
            report();
    }

    void report()
    {
        // report runs at most once, whichever path reaches it first.
        if (reported)
            return;
        reported = true;
        // Callback and delegate are moved out first; keptDelegate keeps the delegate alive through
        // the call and releases it at return.
        DidStop callback = std::move(didStop);
        std::shared_ptr<void> keptDelegate = std::move(delegate);
        if (callback)
            callback(identifier, allFinished, context);
    }
};

// Rides in the did-stop callable of one animation of a block. If the
// animation goes without stopping (its layer was destroyed), it reports the
// animation as cut short, later on the main loop.
struct ViewAnimation::PendingAnimation {
    std::shared_ptr<Completion> completion;
    bool reported = false;
    bool superseded = false; // replaced by a later change in the same block

    void stopped(bool finished)
    {
        if (reported)
            return;
        reported = true;
        // A superseded animation counts as finished even when cut short, so replacing a change
        // within one block does not make the block report unfinished.
        completion->animationStopped(finished || superseded);
    }

    // Runs when the did-stop callable is destroyed without having reported. The stop is posted
    // with zero delay, so the count never changes inside the destructor.
    ~PendingAnimation()
    {
        if (reported)
            return;
        RunLoop::performAfterDelay(0, [completion = completion] { completion->animationStopped(false); });
    }
};

struct ViewAnimation::Block {
    // Settings, inherited by nested blocks.
    double duration = defaultDuration;
    double delay = 0;
    Curve curve = Curve::EaseInOut;
    double repeatCount = 0;
    bool repeatAutoreverses = false;
    bool beginsFromCurrentState = false;

    WillStart willStart;
    // Shared with every PendingAnimation and with commit's timers, so the completion outlives the
    // Block that commit frees.
    std::shared_ptr<Completion> completion = std::make_shared<Completion>();
    // The block's animations by layer and key path, to spot replacements.
    struct Added {
        const Layer* layer;
        QString keyPath;
        // The record is weak, so it never keeps a PendingAnimation alive; lock fails once the
        // callable is gone.
        std::weak_ptr<PendingAnimation> pending;
    };
    std::vector<Added> added;

    Transition transition = Transition::None;
    QPointer<View> transitionView;
    bool transitionCache = false;
    // The view's image taken when the transition was set, before the block's changes.
    QImage transitionBefore;
};

namespace {
// When off, isRecording is false and changes show at once.
bool animationsEnabled = true;
} // namespace

// The back of this stack is the innermost open block.
std::vector<std::unique_ptr<ViewAnimation::Block>>& ViewAnimation::openBlocks()
{
    static std::vector<std::unique_ptr<Block>> blocks;
    return blocks;
}

ViewAnimation::Block* ViewAnimation::innermost()
{
    auto& blocks = openBlocks();
    return blocks.empty() ? nullptr : blocks.back().get();
}

void ViewAnimation::beginAnimations(const QString& animationID, void* context)
{
    auto block = std::make_unique<Block>();
    // A nested block starts with its parent's timing settings, but not its callbacks, delegate,
    // transition or added list.
    if (Block* outer = innermost()) {
        block->duration = outer->duration;
        block->delay = outer->delay;
        block->curve = outer->curve;
        block->repeatCount = outer->repeatCount;
        block->repeatAutoreverses = outer->repeatAutoreverses;
        block->beginsFromCurrentState = outer->beginsFromCurrentState;
    }
    block->completion->identifier = animationID;
    block->completion->context = context;
    // The transaction keeps animationBeginTime at the outermost block's start for every delayed
    // animation in nested blocks.
    Transaction::begin();
    openBlocks().push_back(std::move(block));
}

void ViewAnimation::commitAnimations()
{
    auto& blocks = openBlocks();
    if (blocks.empty())
        return;
    // The Block is freed at return, while its completion lives on in the shared pointers.
    std::unique_ptr<Block> block = std::move(blocks.back());
    blocks.pop_back();
    startTransition(*block);

    const std::shared_ptr<Completion> completion = block->completion;
    // Set before any report is possible, so stops arriving from now on can finish the block.
    completion->committed = true;
    const double delay = nonNegative(block->delay);
    if (block->willStart) {
        // will-start runs after the delay even when the block animates nothing.
        RunLoop::performAfterDelay(delay, [willStart = block->willStart, completion] {
            willStart(completion->identifier, completion->context);
        });
    }
    // With nothing pending, duration 0.5 and delay 0.2 report after 0.7 s. A block whose duration
    // is 0 records nothing, so it reports after the delay alone.
    if (completion->pending == 0) {
        // Nothing to animate: the callers still hear of the end after the
        // block's time.
        const double wait = delay + nonNegative(block->duration);
        RunLoop::performAfterDelay(wait, [completion] { completion->report(); });
    }
    // Closed after the flip is added, so a delayed flip still gets the transaction's begin time.
    Transaction::commit();
}

void ViewAnimation::setAnimationDuration(double seconds)
{
    // Each setter changes only the innermost open block and does nothing when none is open.
    if (Block* block = innermost())
        block->duration = nonNegative(seconds);
}

void ViewAnimation::setAnimationDelay(double seconds)
{
    if (Block* block = innermost())
        block->delay = nonNegative(seconds);
}

void ViewAnimation::setAnimationCurve(Curve curve)
{
    if (Block* block = innermost())
        block->curve = curve;
}

void ViewAnimation::setAnimationRepeatCount(double count)
{
    // The count is stored as given; MediaTiming reads a non-positive count as one pass.
    if (Block* block = innermost())
        block->repeatCount = count;
}

void ViewAnimation::setAnimationRepeatAutoreverses(bool autoreverses)
{
    if (Block* block = innermost())
        block->repeatAutoreverses = autoreverses;
}

void ViewAnimation::setAnimationBeginsFromCurrentState(bool fromCurrentState)
{
    if (Block* block = innermost())
        block->beginsFromCurrentState = fromCurrentState;
}

void ViewAnimation::setAnimationDelegate(std::shared_ptr<void> delegate)
{
    if (Block* block = innermost())
        block->completion->delegate = std::move(delegate);
}

void ViewAnimation::setAnimationWillStartSelector(WillStart callback)
{
    if (Block* block = innermost())
        block->willStart = std::move(callback);
}

void ViewAnimation::setAnimationDidStopSelector(DidStop callback)
{
    if (Block* block = innermost())
        block->completion->didStop = std::move(callback);
}

void ViewAnimation::setAnimationTransition(Transition transition, View* view, bool cache)
{
    Block* block = innermost();
    if (!block)
        return;
    block->transition = transition;
    block->transitionView = view;
    block->transitionCache = cache;
    // Any earlier image is dropped, and a new one is rendered now, while the view still shows the
    // old content.
    block->transitionBefore = QImage();
    if (view && (transition == Transition::FlipFromLeft || transition == Transition::FlipFromRight))
        block->transitionBefore = view->renderToImage(transitionImageScale);
}

void ViewAnimation::setAnimationsEnabled(bool enabled) { animationsEnabled = enabled; }

bool ViewAnimation::areAnimationsEnabled() { return animationsEnabled; }

// A block of no duration changes everything at once.
bool ViewAnimation::isRecording()
{
    const Block* block = innermost();
    return animationsEnabled && block && block->duration > 0;
}

void ViewAnimation::recordChange(Layer& layer, const LayerState& before, const LayerState& after)
{
    if (!isRecording())
        return;
    // Only position, bounds and opacity are animated; any other difference shows at once.
    if (before.position != after.position)
        animate(layer, QStringLiteral("position"), before, after);
    if (before.bounds != after.bounds)
        animate(layer, QStringLiteral("bounds"), before, after);
    if (before.opacity != after.opacity)
        animate(layer, QStringLiteral("opacity"), before, after);
}

void ViewAnimation::animate(Layer& layer, const QString& keyPath, const LayerState& before,
                            const LayerState& after)
{
    // Callers reach this only through recordChange after isRecording, so a block is open.
    Block& block = *innermost();
    const LayerKeyPath* property = LayerKeyPath::find(keyPath);
    // With beginsFromCurrentState, the animation starts from what is shown now, such as the
    // midpoint of an earlier animation, instead of the old model value.
    const LayerState& start = block.beginsFromCurrentState ? layer.presentation() : before;

    auto animation = BasicAnimation::animationWithKeyPath(keyPath);
    animation->setFromValue(property->read(start));
    animation->setToValue(property->read(after));
    animation->setDuration(block.duration);
    animation->setTimingFunction(timingFunction(block.curve));
    animation->setRepeatCount(block.repeatCount);
    animation->setAutoreverses(block.repeatAutoreverses);
    // A delay moves the begin time past the transaction's time, and the backwards fill shows the
    // from value during the wait.
    if (block.delay > 0) {
        animation->setBeginTime(Transaction::animationBeginTime() + block.delay);
        animation->setFillMode(MediaTiming::FillMode::Backwards);
    }

    // Earlier animations of the same layer and key path in this block are marked superseded, so if
    // this one replaces them, their early stop still counts as finished.
    for (Block::Added& earlier : block.added) {
        if (earlier.layer == &layer && earlier.keyPath == keyPath) {
            if (auto pending = earlier.pending.lock())
                pending->superseded = true;
        }
    }
    auto pending = std::make_shared<PendingAnimation>();
    pending->completion = block.completion;
    // The count rises before addAnimation, so a stop delivered during that call cannot bring it
    // below the true number.
    ++block.completion->pending;
    animation->setDidStop([pending](Animation&, bool finished) { pending->stopped(finished); });
    block.added.push_back({&layer, keyPath, pending});
    layer.addAnimation(animation, keyPath);
}

void ViewAnimation::startTransition(Block& block)
{
    const bool flips = block.transition == Transition::FlipFromLeft
        || block.transition == Transition::FlipFromRight;
    View* view = block.transitionView.data();
    // Without a flip kind, a live view, animations enabled and a positive duration, no flip starts
    // and the captured before image goes unused.
    if (!flips || !view || !animationsEnabled || !(block.duration > 0))
        return;
    // With cache, the after image is taken now, after the block's changes; without it, the effect
    // gets an empty image.
    const QImage after = block.transitionCache ? view->renderToImage(transitionImageScale) : QImage();
    view->setGraphicsEffect(new FlipTransitionEffect(view->bounds(), block.transitionBefore, after));

    using Direction = LayerState::Flip::Direction;
    auto flip = ::Transition::animation(block.transition == Transition::FlipFromLeft ? Direction::FromLeft
                                                                                      : Direction::FromRight);
    flip->setDuration(block.duration);
    flip->setTimingFunction(timingFunction(block.curve));
    // The backwards fill keeps a delayed flip at progress 0 until it begins; with no delay, the
    // begin time is left at 0.
    flip->setFillMode(MediaTiming::FillMode::Backwards);
    if (block.delay > 0)
        flip->setBeginTime(Transaction::animationBeginTime() + block.delay);
    auto pending = std::make_shared<PendingAnimation>();
    pending->completion = block.completion;
    // The flip counts in the same completion as the property animations, so the did-stop callback
    // also waits for it.
    ++block.completion->pending;
    flip->setDidStop([pending](Animation&, bool finished) { pending->stopped(finished); });
    view->layer()->addAnimation(flip, QStringLiteral("transition"));
}
