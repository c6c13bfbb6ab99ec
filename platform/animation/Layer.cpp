/*
 * Keeps a layer's model and its animation entries and drives them over time. Each change to the
 * list ends in update, which settles starts and completions, pauses or resumes the display link,
 * sets a clock task for the next start or end, and hands the presentation to the handler.
 * Did-start and did-stop callables are posted to the run loop.
 */
#include "Layer.h"

#include "Animation.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "Transaction.h"

#include <cmath>
#include <limits>

namespace {
// An animation with zero or negative effective speed never counts as ended here, however far time
// goes.
bool hasEnded(const MediaTiming& timing, double time)
{
    return timing.effectiveSpeed() > 0
        && (time >= timing.endTimeInParent() || timing.phaseAt(time) == MediaTiming::Phase::After);
}

bool isRunning(const MediaTiming& timing, double time)
{
    return timing.effectiveSpeed() != 0 && timing.phaseAt(time) == MediaTiming::Phase::Active
        && !hasEnded(timing, time);
}
} // namespace

Layer::Layer()
    // Frames may come due a hair early; the layer always shows the clock's
    // time, so nothing completes before its end.
    : m_displayLink([this](double) { update(Transaction::currentMediaTime()); })
{
}

// Clearing the handler first means nothing is reported from here on. Cancelling the boundary task,
// which captures this, keeps it from running on a destroyed layer.
Layer::~Layer()
{
    m_handler = nullptr;
    cancelBoundary();
}

void Layer::setModel(const LayerState& model)
{
    // sanitized keeps m_model's value for any field that cannot be shown; an unchanged result
    // returns without telling the handler.
    const LayerState sane = model.sanitized(m_model);
    if (sane == m_model)
        return;
    m_model = sane;
    presentationChanged(Transaction::currentMediaTime());
}

void Layer::setPosition(const QPointF& position)
{
    setModelValue(&LayerState::position, position);
}

void Layer::setBounds(const QRectF& bounds)
{
    setModelValue(&LayerState::bounds, bounds);
}

void Layer::setAnchorPoint(const QPointF& anchorPoint)
{
    setModelValue(&LayerState::anchorPoint, anchorPoint);
}

void Layer::setTransform(const QMatrix4x4& transform)
{
    setModelValue(&LayerState::transform, transform);
}

void Layer::setOpacity(double opacity)
{
    setModelValue(&LayerState::opacity, opacity);
}

void Layer::setZPosition(double zPosition)
{
    setModelValue(&LayerState::zPosition, zPosition);
}

void Layer::setCornerRadius(double radius)
{
    setModelValue(&LayerState::cornerRadius, radius);
}

void Layer::addAnimation(const std::shared_ptr<const Animation>& animation)
{
    add(animation, std::nullopt);
}

void Layer::addAnimation(const std::shared_ptr<const Animation>& animation, const QString& key)
{
    add(animation, key);
}

void Layer::add(const std::shared_ptr<const Animation>& animation, std::optional<QString> key)
{
    if (!animation)
        return;
    // The stored copy is separate from the caller's animation, so its begin time can be rewritten
    // here.
    std::shared_ptr<Animation> copy = animation->copy();
    if (!(copy->beginTime() != 0)) // 0 or NaN: begin with the transaction
        copy->setBeginTime(Transaction::animationBeginTime());
    // Replacing removes the old entry first, so each key names at most one entry, and the old one
    // gets a not-finished stop.
    if (key) {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].key == key) {
                removeAt(i);
                break;
            }
        }
    }
    m_entries.push_back({std::move(key), std::move(copy)});
    update(Transaction::currentMediaTime());
}

void Layer::removeAnimationForKey(const QString& key)
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].key == key) {
            removeAt(i);
            update(Transaction::currentMediaTime());
            return;
        }
    }
}

void Layer::removeAllAnimations()
{
    if (m_entries.empty())
        return;
    // Removing from the back keeps the remaining indices valid, and a single update follows all
    // the removals.
    while (!m_entries.empty())
        removeAt(m_entries.size() - 1);
    update(Transaction::currentMediaTime());
}

void Layer::removeAt(std::size_t index)
{
    Entry entry = std::move(m_entries[index]);
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(index));
    // An entry that settle has already stopped has reported its finish and gets no second stop.
    if (!entry.stopped)
        postDidStop(entry.animation, false);
}

std::shared_ptr<const Animation> Layer::animationForKey(const QString& key) const
{
    for (const Entry& entry : m_entries) {
        if (entry.key == key)
            return entry.animation;
    }
    return nullptr;
}

QStringList Layer::animationKeys() const
{
    QStringList keys;
    for (const Entry& entry : m_entries) {
        if (entry.key)
            keys.append(*entry.key);
    }
    return keys;
}

LayerState Layer::presentation() const { return presentationAt(Transaction::currentMediaTime()); }

LayerState Layer::presentationAt(double time) const
{
    if (m_entries.empty())
        return m_model;
    // Each animation applies over the result of those before it, so a later one wins on a shared
    // field.
    LayerState state = m_model;
    for (const Entry& entry : m_entries)
        entry.animation->apply(state, time);
    return state.sanitized(m_model);
}

void Layer::update(double time)
{
    // Settling first removes completed entries, so they neither keep the display link running nor
    // set a boundary.
    settle(time);
    bool running = false;
    for (const Entry& entry : m_entries)
        running = running || isRunning(*entry.animation, time);
    m_displayLink.setPaused(!running);
    scheduleNextBoundary(time);
    presentationChanged(time);
}

void Layer::settle(double time)
{
    for (std::size_t i = 0; i < m_entries.size();) {
        Entry& entry = m_entries[i];
        const Animation& animation = *entry.animation;
        const bool ended = hasEnded(animation, time);
        // An entry skipped over entirely, ending without ever being seen active, still gets its
        // start posted before its stop.
        if (!entry.started && (ended || animation.phaseAt(time) == MediaTiming::Phase::Active)) {
            entry.started = true;
            postDidStart(entry.animation);
        }
        if (ended && !entry.stopped) {
            entry.stopped = true;
            postDidStop(entry.animation, true);
            if (animation.isRemovedOnCompletion()) {
                m_entries.erase(m_entries.begin() + std::ptrdiff_t(i));
                continue;
            }
        }
        ++i;
    }
}

// The next moment an animation starts or ends, when nothing else would
// notice it: a frame may be far off, or no frame runs at all.
void Layer::scheduleNextBoundary(double time)
{
    // At time 1, an entry spanning 0.5 to 2 gives next = 2. With no boundary after now, next stays
    // infinite and no task is set.
    double next = std::numeric_limits<double>::infinity();
    for (const Entry& entry : m_entries) {
        if (entry.stopped)
            continue;
        for (double boundary : {entry.animation->startTimeInParent(), entry.animation->endTimeInParent()}) {
            if (boundary > time && boundary < next)
                next = boundary;
        }
    }
    Clock& clock = Clock::current();
    // A task still pending on the current clock for the same moment is kept; one on an old clock
    // or for another time is replaced.
    if (m_boundary.isPendingOn(clock) && m_boundaryTime == next)
        return;
    cancelBoundary();
    if (!std::isfinite(next))
        return;
    m_boundaryTime = next;
    // The layer owns the task, so the task never outlives the layer.
    m_boundary = clock.schedule(next - clock.now(), [this] { update(Transaction::currentMediaTime()); });
}

void Layer::cancelBoundary()
{
    m_boundary.cancel();
}

void Layer::presentationChanged(double time)
{
    if (m_handler)
        m_handler(presentationAt(time));
}

void Layer::postDidStart(const std::shared_ptr<Animation>& animation)
{
    // Without a callable nothing is posted. The posted closure holds the animation, so it outlives
    // removal from the layer until it has run.
    if (!animation->didStart())
        return;
    RunLoop::performAfterDelay(0, [animation] { animation->didStart()(*animation); });
}

void Layer::postDidStop(const std::shared_ptr<Animation>& animation, bool finished)
{
    if (!animation->didStop())
        return;
    RunLoop::performAfterDelay(0, [animation, finished] { animation->didStop()(*animation, finished); });
}
