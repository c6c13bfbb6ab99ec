/*
 * Turns a touch that begins in an enabled control into control events sent to the targets given to
 * addTarget, keeping highlighted true while that touch is inside. Touches the control is not
 * tracking, and those that begin while it is disabled, go to View's handlers instead. Changes to
 * enabled, highlighted or selected call stateDidChange only when the value actually changes.
 */
#include "Control.h"

#include "Touch.h"
#include "TouchSet.h"

#include <QPointer>

Control::Control(const QRectF& frame)
    : View(frame)
{
}

void Control::addTarget(Action action, ControlEvents events)
{
    // An empty action or an empty event set is dropped; the same action added twice runs twice.
    if (action && events)
        m_targets.push_back({std::move(action), events});
}

void Control::sendActionsForControlEvents(ControlEvents events)
{
    // An action may remove or delete this control: work on a copy, and stop
    // once the control is gone.
    const std::vector<Target> targets = m_targets;
    QPointer<Control> protector(this);
    for (const Target& target : targets) {
        if (!protector)
            return;
        // A target runs when any of its events is among those sent.
        if (target.events & events)
            target.action(*this);
    }
}

void Control::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    stateDidChange();
}

// Example: highlighted and disabled gives 1 | 2 = 3.
Control::ControlState Control::state() const
{
    ControlState state = Normal;
    if (m_highlighted)
        state |= Highlighted;
    if (!m_enabled)
        state |= Disabled;
    if (m_selected)
        state |= Selected;
    return state;
}

bool Control::isTouchInside(const TouchSet& touches) const
{
    // Only one touch is checked; with none, the touch counts as outside.
    const Touch* touch = touches.anyObject();
    return touch && pointInside(touch->locationInView(this));
}

void Control::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (!m_enabled) {
        View::touchesBegan(touches, event);
        return;
    }
    m_tracking = true;
    m_touchInside = true;
    setHighlighted(true);
    sendActionsForControlEvents(TouchDown);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (!m_tracking) {
        View::touchesMoved(touches, event);
        return;
    }
    const bool inside = isTouchInside(touches);
    ControlEvents events = inside ? TouchDragInside : TouchDragOutside;
    // Example: the first move out sends TouchDragOutside with TouchDragExit; later moves outside
    // send TouchDragOutside alone.
    if (inside != m_touchInside)
        events |= inside ? TouchDragEnter : TouchDragExit;
    m_touchInside = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (!m_tracking) {
        View::touchesEnded(touches, event);
        return;
    }
    // Tracking ends before the actions run, so they see isTracking false.
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(isTouchInside(touches) ? TouchUpInside : TouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (!m_tracking) {
        View::touchesCancelled(touches, event);
        return;
    }
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(TouchCancel);
}
