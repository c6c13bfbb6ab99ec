#pragma once

#include "DisplayLink.h"
#include "LayerState.h"
#include "platform/core/ClockTask.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Animation;

// The animatable model of a view's geometry and look, with the animations
// attached to it. The model holds the values set last; the presentation is
// what is shown at a moment: the model with every animation applied, in the
// order they were added. Animations never change the model.
//
// While an animation can change the presentation, a display link calls the
// presentation handler once per frame; at each start and end of an
// animation the layer updates at once (a clock task due at that moment), so
// completion is exact and an idle layer costs nothing.
//
// Callables of animations (did-start, did-stop) run later on the main loop,
// never inside a Layer call, so they may add and remove animations freely.
// Destroying a layer drops its animations without calling them.
// Main thread only.
class Layer {
public:
    using PresentationHandler = std::function<void(const LayerState& presentation)>;

    Layer();
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // The model. Setters keep the old value for anything that cannot be shown
    // (NaN, infinity) and tell the presentation handler.
    const LayerState& model() const { return m_model; }
    void setModel(const LayerState& model);
    void setPosition(const QPointF& position);
    void setBounds(const QRectF& bounds);
    void setAnchorPoint(const QPointF& anchorPoint);
    void setTransform(const QMatrix4x4& transform);
    void setOpacity(double opacity);
    void setZPosition(double zPosition);
    void setCornerRadius(double radius);

    // Adds a copy of animation. A begin time of 0 becomes the current
    // transaction's time. Under a key, it replaces the animation held under
    // that key (which stops, not finished); without one it never replaces.
    // A null animation is ignored.
    void addAnimation(const std::shared_ptr<const Animation>& animation);
    void addAnimation(const std::shared_ptr<const Animation>& animation, const QString& key);
    // Removes the animation (an unfinished one stops, not finished).
    void removeAnimationForKey(const QString& key);
    void removeAllAnimations();
    // The running copy held under key, or null.
    std::shared_ptr<const Animation> animationForKey(const QString& key) const;
    QStringList animationKeys() const;
    bool hasAnimations() const { return !m_entries.empty(); }

    // What is shown now, or at any other time of the layer's time base
    // (Transaction::currentMediaTime()).
    LayerState presentation() const;
    LayerState presentationAt(double time) const;

    // Called with the presentation whenever it may have changed: on each
    // frame while animating, at each start and end, on model changes.
    void setPresentationHandler(PresentationHandler handler) { m_handler = std::move(handler); }
    // Whether the display link runs for this layer (for tests and benches).
    bool isTicking() const { return !m_displayLink.isPaused(); }

private:
    // Sets one field of the model, keeping the rest.
    template <typename T>
    void setModelValue(T LayerState::*field, const T& value)
    {
        LayerState model = m_model;
        model.*field = value;
        setModel(model);
    }
    struct Entry {
        std::optional<QString> key;
        std::shared_ptr<Animation> animation;
        bool started = false;
        bool stopped = false;
    };

    void add(const std::shared_ptr<const Animation>& animation, std::optional<QString> key);
    void removeAt(std::size_t index);
    // Settles starts and completions at time, arranges the next update and
    // tells the handler.
    void update(double time);
    void settle(double time);
    void scheduleNextBoundary(double time);
    void cancelBoundary();
    void presentationChanged(double time);
    static void postDidStart(const std::shared_ptr<Animation>& animation);
    static void postDidStop(const std::shared_ptr<Animation>& animation, bool finished);

    LayerState m_model;
    std::vector<Entry> m_entries;
    PresentationHandler m_handler;
    DisplayLink m_displayLink;
    ClockTask m_boundary;
    double m_boundaryTime = 0;
};
