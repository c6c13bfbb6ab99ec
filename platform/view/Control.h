#pragma once

#include "View.h"

#include <functional>
#include <vector>

// A view that turns touches into actions for its targets: touch down, up
// inside or outside, cancel. While a touch that began in it is inside, it is
// highlighted. A disabled control passes its touches on.
class Control : public View {
    Q_OBJECT

public:
    enum ControlEvent {
        TouchDown = 1 << 0,
        TouchDragInside = 1 << 2,
        TouchDragOutside = 1 << 3,
        TouchDragEnter = 1 << 4,
        TouchDragExit = 1 << 5,
        TouchUpInside = 1 << 6,
        TouchUpOutside = 1 << 7,
        TouchCancel = 1 << 8,
        ValueChanged = 1 << 12,
    };
    Q_DECLARE_FLAGS(ControlEvents, ControlEvent)

    enum ControlStateFlag {
        Normal = 0,
        Highlighted = 1 << 0,
        Disabled = 1 << 1,
        Selected = 1 << 2,
    };
    Q_DECLARE_FLAGS(ControlState, ControlStateFlag)

    // An action receives the control that sent it.
    using Action = std::function<void(Control& sender)>;

    explicit Control(const QRectF& frame = {});

    // Target-action: action runs on each of events, in the order added.
    void addTarget(Action action, ControlEvents events);
    void removeAllTargets() { m_targets.clear(); }
    void sendActionsForControlEvents(ControlEvents events);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isTracking() const { return m_tracking; }
    ControlState state() const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    // Called when highlighted, selected or enabled changes; redraws.
    virtual void stateDidChange() { setNeedsDisplay(); }

private:
    bool isTouchInside(const TouchSet& touches) const;

    struct Target {
        Action action;
        ControlEvents events;
    };
    std::vector<Target> m_targets;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_selected = false;
    bool m_tracking = false;
    bool m_touchInside = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Control::ControlEvents)
Q_DECLARE_OPERATORS_FOR_FLAGS(Control::ControlState)
