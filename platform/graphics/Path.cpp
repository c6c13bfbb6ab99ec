/*
 * Wraps a QPainterPath and translates drawing-context calls, in radians with y down, into Qt's
 * degree-based arcs. addArcToPoint reduces a tangent arc to a centre, a radius and two angles and
 * hands them to addArc. addArc joins the current point to the arc's start through addLineToPoint,
 * which starts a subpath itself on an empty path, so building needs no moveToPoint first.
 */
#include "Path.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace {
constexpr double fullTurn = 2 * std::numbers::pi;

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

// The signed sweep from start to end in the arc's direction, one turn at most.
double sweepOf(double startAngle, double endAngle, bool clockwise)
{
    double delta = clockwise ? startAngle - endAngle : endAngle - startAngle;
    // A sweep of a full turn or more stays one whole circle instead of wrapping to zero; smaller
    // ones wrap into [0, 2π), so counterclockwise from 0 to −π/2 gives 3π/2.
    if (delta >= fullTurn)
        delta = fullTurn;
    else {
        delta = std::fmod(delta, fullTurn);
        if (delta < 0)
            delta += fullTurn;
    }
    return clockwise ? -delta : delta;
}

double length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}
}

void Path::moveToPoint(const QPointF& point)
{
    m_path.moveTo(point);
}

void Path::addLineToPoint(const QPointF& point)
{
    if (isEmpty())
        m_path.moveTo(point);
    else
        m_path.lineTo(point);
}

void Path::addArc(const QPointF& center, double radius, double startAngle, double endAngle, bool clockwise)
{
    // Non-finite values would put NaN coordinates into the path, so the whole arc is dropped.
    if (!std::isfinite(radius) || !std::isfinite(startAngle) || !std::isfinite(endAngle))
        return;
    radius = std::abs(radius);
    const QPointF start = center + radius * QPointF(std::cos(startAngle), std::sin(startAngle));
    addLineToPoint(start);
    const QRectF circle(center - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    // Qt counts angles in degrees towards the screen's up: the other way.
    m_path.arcTo(circle, -degrees(startAngle), -degrees(sweepOf(startAngle, endAngle, clockwise)));
}

void Path::addArcToPoint(const QPointF& through, const QPointF& to, double radius)
{
    // Without a current point, through becomes the start, so fromLength is zero and only a line to
    // through is added.
    if (isEmpty())
        m_path.moveTo(through);
    const QPointF from = m_path.currentPosition();
    const QPointF toFrom = from - through;
    const QPointF toTo = to - through;
    const double fromLength = length(toFrom);
    const double toLength = length(toTo);
    // Written as !(radius > 0) so that a NaN radius also falls back to a straight line.
    if (!(radius > 0) || fromLength == 0 || toLength == 0) {
        addLineToPoint(through);
        return;
    }
    const QPointF u1 = toFrom / fromLength;
    const QPointF u2 = toTo / toLength;
    const double cross = u1.x() * u2.y() - u1.y() * u2.x();
    const double dot = QPointF::dotProduct(u1, u2);
    const double angle = std::atan2(std::abs(cross), dot); // between the two lines
    if (angle < 1e-9 || std::numbers::pi - angle < 1e-9) {
        addLineToPoint(through); // the lines are parallel: no arc fits
        return;
    }
    // A right-angle corner with radius 10 puts both tangent points 10 from through and the centre
    // 10√2 along the bisector.
    const double tangentDistance = radius / std::tan(angle / 2);
    const QPointF tangent1 = through + u1 * tangentDistance;
    const QPointF tangent2 = through + u2 * tangentDistance;
    const QPointF bisector = (u1 + u2) / length(u1 + u2);
    const QPointF center = through + bisector * (radius / std::sin(angle / 2));
    const double startAngle = std::atan2(tangent1.y() - center.y(), tangent1.x() - center.x());
    const double endAngle = std::atan2(tangent2.y() - center.y(), tangent2.x() - center.x());
    // Turning from the first line to the second the short way round.
    addArc(center, radius, startAngle, endAngle, cross > 0);
}

void Path::addRect(const QRectF& rect)
{
    m_path.addRect(rect);
}

void Path::addRoundedRect(const QRectF& rect, double radius)
{
    m_path.addRoundedRect(rect, radius, radius);
}

void Path::closePath()
{
    m_path.closeSubpath();
}

void Path::fill(QPainter& painter) const
{
    painter.fillPath(m_path, painter.brush());
}

void Path::stroke(QPainter& painter) const
{
    painter.strokePath(m_path, painter.pen());
}

void Path::clip(QPainter& painter) const
{
    // With a clip already set, the path intersects it, so successive calls only narrow the area;
    // otherwise it becomes the clip.
    painter.setClipPath(m_path, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}
