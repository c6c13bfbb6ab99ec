/*
 * Tracks one finger's current and previous screen points, its phase and its time, and converts the
 * points into any view's coordinates. The view and window are held through QPointer, so they read
 * as nullptr once destroyed.
 */
#include "Touch.h"

#include "View.h"
#include "Window.h"

Touch::Touch(View* view, Window* window, QPointF screenPoint, double timestamp)
    : m_view(view)
    , m_window(window)
    , m_location(screenPoint)
    , m_previousLocation(screenPoint)
    , m_timestamp(timestamp)
{
}

Touch::Phase Touch::phaseOf(QEventPoint::State state)
{
    switch (state) {
    // Updated, Unknown and any other state not listed here are reported as Moved.
    case QEventPoint::State::Pressed:
        return Phase::Began;
    case QEventPoint::State::Released:
        return Phase::Ended;
    case QEventPoint::State::Stationary:
        return Phase::Stationary;
    default:
        return Phase::Moved;
    }
}

View* Touch::view() const
{
    return m_view.data();
}

Window* Touch::window() const
{
    return m_window.data();
}

QPointF Touch::locationInView(const View* view) const
{
    return toView(m_location, view);
}

QPointF Touch::previousLocationInView(const View* view) const
{
    return toView(m_previousLocation, view);
}

void Touch::update(Phase phase, QPointF screenPoint, double timestamp)
{
    m_phase = phase;
    // The old point is kept as the previous location, so a handler can measure how far the finger
    // moved in one step.
    m_previousLocation = m_location;
    m_location = screenPoint;
    m_timestamp = timestamp;
}

QPointF Touch::toView(QPointF screenPoint, const View* view) const
{
    // A null view leaves the point in screen coordinates.
    return view ? view->convertPoint(screenPoint, nullptr) : screenPoint;
}

void Touch::setView(View* view)
{
    m_view = view;
}
