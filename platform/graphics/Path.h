#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

// A path built like a drawing context's: lines, arcs about a centre and
// arcs tangent to two lines. Angles are in radians, measured from the x axis
// towards the y axis of the drawing coordinates (with y pointing down,
// increasing angles turn clockwise on the screen).
class Path {
public:
    void moveToPoint(const QPointF& point);
    void addLineToPoint(const QPointF& point);
    // An arc about center from startAngle to endAngle: towards decreasing
    // angles when clockwise is true, towards increasing ones when false (the
    // drawing context's flag, named for a y axis pointing up). A line joins
    // the current point to the arc's start.
    void addArc(const QPointF& center, double radius, double startAngle, double endAngle, bool clockwise);
    // A line from the current point towards through, ending in an arc of
    // radius tangent to the lines current-through and through-to.
    void addArcToPoint(const QPointF& through, const QPointF& to, double radius);
    void addRect(const QRectF& rect);
    void addRoundedRect(const QRectF& rect, double radius);
    void closePath();

    bool isEmpty() const { return m_path.elementCount() == 0; }
    QPointF currentPoint() const { return m_path.currentPosition(); }
    const QPainterPath& painterPath() const { return m_path; }

    // Fills with the painter's brush, strokes with its pen.
    void fill(QPainter& painter) const;
    void stroke(QPainter& painter) const;
    // Narrows the painter's clip to the path's inside.
    void clip(QPainter& painter) const;

private:
    QPainterPath m_path;
};
