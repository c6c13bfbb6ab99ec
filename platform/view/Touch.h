#pragma once

#include <QEventPoint>
#include <QPointF>
#include <QPointer>

class View;
class Window;

// One finger on the screen, from touch-down to lift. The same object is
// handed to every phase, so handlers may keep it to compare.
class Touch {
public:
    enum class Phase { Began, Moved, Stationary, Ended, Cancelled };

    Touch(View* view, Window* window, QPointF screenPoint, double timestamp);

    // The phase of a touch screen's point in the state Qt reports.
    static Phase phaseOf(QEventPoint::State state);

    Phase phase() const { return m_phase; }
    double timestamp() const { return m_timestamp; }
    int tapCount() const { return 1; }
    // The view the touch began in (hit-tested), or nullptr once it is gone.
    View* view() const;
    Window* window() const;

    // The touch's point in view's coordinates; nullptr gives screen points.
    QPointF locationInView(const View* view) const;
    QPointF previousLocationInView(const View* view) const;

    // Moves the touch on to its next phase (the application does this).
    void update(Phase phase, QPointF screenPoint, double timestamp);
    // Hands the rest of the touch to another view (the application does
    // this when a scroll view takes a drag over from its content).
    void setView(View* view);

private:
    QPointF toView(QPointF screenPoint, const View* view) const;

    Phase m_phase = Phase::Began;
    QPointer<View> m_view;
    QPointer<Window> m_window;
    QPointF m_location;
    QPointF m_previousLocation;
    double m_timestamp;
};
