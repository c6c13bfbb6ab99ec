/*
 * An image element that draws its image plainly or inside a bevelled frame, and records touches.
 * The setters sanitise their values and request a redraw. drawRect limits the bevel width and
 * radius to the current bounds, draws the image clipped to a rounded inner rectangle, then strokes
 * the frame in dark and light pieces. Touches are recorded before View handles them, and
 * viewDidAppear starts the animation.
 */
#include "TavoImageView.h"

#include "TavoFlexAdAnimations.h"
#include "platform/animation/Layer.h"
#include "platform/animation/Transaction.h"
#include "platform/graphics/Path.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// A size from outside: 0 when it is not a number or negative.
float nonNegative(float value)
{
    // NaN and both infinities become 0, as do negative values.
    return std::isfinite(value) ? std::max(0.0f, value) : 0.0f;
}

} // namespace

TavoImageView::TavoImageView(const QRectF& frame)
    : View(frame)
{
    setBackgroundColor(Color::clearColor());
    setUserInteractionEnabled(true);
}

void TavoImageView::setImage(const Image& image)
{
    m_image = image;
    setNeedsDisplay();
}

void TavoImageView::setBeveled(bool beveled)
{
    m_beveled = beveled;
    setNeedsDisplay();
}

void TavoImageView::setBevelRadius(float radius)
{
    m_bevelRadius = nonNegative(radius);
    setNeedsDisplay();
}

void TavoImageView::setBevelWidth(float width)
{
    m_bevelWidth = nonNegative(width);
    setNeedsDisplay();
}

void TavoImageView::setBevelCornerMeetingPoint(float fraction)
{
    // NaN becomes 0, and out-of-range fractions are clamped: 1.5 becomes 1.
    m_bevelCornerMeetingPoint = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    setNeedsDisplay();
}

void TavoImageView::setBevelDarkColor(const Color& color)
{
    m_bevelDarkColor = color;
    setNeedsDisplay();
}

void TavoImageView::setBevelLightColor(const Color& color)
{
    m_bevelLightColor = color;
    setNeedsDisplay();
}

void TavoImageView::touchesBegan(const TouchSet& touches, const Event& event)
{
    // The touch is recorded before the base class handles the event.
    m_touches.record(touches, false, *this);
    View::touchesBegan(touches, event);
}

void TavoImageView::touchesEnded(const TouchSet& touches, const Event& event)
{
    m_touches.record(touches, true, *this);
    View::touchesEnded(touches, event);
}

void TavoImageView::viewDidAppear()
{
    // The markup's begin time counts from this first drawing.
    layer()->addAnimation(TavoFlexAdAnimations::animationStartingAt(m_animation, Transaction::animationBeginTime()));
}

// ---- Drawing ----

double TavoImageView::drawnBevelWidth() const
{
    const QSizeF size = bounds().size();
    // The width is capped at half the shorter side and at maximumBevelSize: a 40×100 view asking
    // for 30 draws 20, provided maximumBevelSize is not lower.
    const double room = std::min(size.width(), size.height()) / 2;
    // Infinite bounds would make room infinite; the bevel is then dropped.
    if (!std::isfinite(room))
        return 0;
    return std::clamp<double>(m_bevelWidth, 0, std::min(room, maximumBevelSize));
}

double TavoImageView::drawnBevelRadius() const
{
    // The corners' arcs must fit inside the stroked rectangle.
    const QSizeF size = bounds().size();
    const double d = drawnBevelWidth();
    // The radius has to fit in what the stroke leaves: a 40-wide view with d 10 allows 15.
    const double room = (std::min(size.width(), size.height()) - d) / 2;
    if (!std::isfinite(room))
        return 0;
    // std::max keeps the upper bound at 0 or more, so std::clamp's bounds stay ordered.
    return std::clamp<double>(m_bevelRadius, 0, std::max(0.0, std::min(room, maximumBevelSize)));
}

void TavoImageView::drawRect(QPainter& painter, const QRectF&)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_beveled) {
        m_image.drawInRect(painter, bounds());
        return;
    }
    drawBeveled(painter);
    strokeBevel(painter);
}

// The image on the rectangle inside the bevel, its corners rounded.
void TavoImageView::drawBeveled(QPainter& painter) const
{
    const double d = drawnBevelWidth();
    const QRectF inner = bounds().adjusted(d, d, -d, -d);
    // A bevel as wide as half the shorter side leaves an empty inner rectangle, and the image is
    // then not drawn.
    if (inner.isEmpty())
        return;
    // save and restore confine the rounded clip to the image, so strokeBevel's frame is not
    // clipped by it.
    painter.save();
    Path clip;
    clip.addRoundedRect(inner, d + drawnBevelRadius());
    clip.clip(painter);
    m_image.drawInRect(painter, inner);
    painter.restore();
}

// The frame: dark along the left and top, light along the right and bottom,
// the colours meeting at the meeting point of the top-right and bottom-left
// corners.
void TavoImageView::strokeBevel(QPainter& painter) const
{
    const double d = drawnBevelWidth();
    if (d <= 0)
        return;
    const double r = drawnBevelRadius();
    const double p = m_bevelCornerMeetingPoint;
    // The pen is centred on its path, so insetting the edge by half the width keeps the stroke
    // inside the bounds.
    const QRectF edge = bounds().adjusted(d / 2, d / 2, -d / 2, -d / 2);
    // a1 moves along the top-right arc from 3π/2 to 2π as p goes from 0 to 1, and a2 along the
    // bottom-left arc from π/2 to π. With p 0.5 they are 7π/4 and 3π/4, the middle of each arc.
    const double a1 = (1 - p) * 3 * pi / 2 + p * 2 * pi;
    const double a2 = (1 - p) * pi / 2 + p * pi;
    const QPointF topRightCentre(edge.right() - r, edge.top() + r);
    const QPointF bottomLeftCentre(edge.left() + r, edge.bottom() - r);

    painter.save();
    QPen pen(Qt::SolidLine);
    pen.setWidthF(d);
    // Flat caps do not extend past the path's ends, so the separately stroked pieces butt at the
    // meeting angles without overlapping.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    Path darkSides;
    // The dark path starts where the left side meets the bottom-left arc, rises, rounds the
    // top-left corner, crosses the top and ends at a1 on the top-right arc.
    darkSides.moveToPoint(QPointF(edge.left(), edge.bottom() - r));
    darkSides.addArcToPoint(edge.topLeft(), QPointF(edge.left() + r, edge.top()), r);
    darkSides.addArc(topRightCentre, r, 3 * pi / 2, a1, false);
    m_bevelDarkColor.setStroke(painter);
    darkSides.stroke(painter);

    Path lightSides;
    lightSides.addArc(topRightCentre, r, a1, 2 * pi, false);
    lightSides.addArcToPoint(edge.bottomRight(), QPointF(edge.right() - r, edge.bottom()), r);
    lightSides.addArc(bottomLeftCentre, r, pi / 2, a2, false);
    m_bevelLightColor.setStroke(painter);
    lightSides.stroke(painter);

    Path darkCorner;
    // The rest of the bottom-left arc, from a2 to π, is dark and joins the start of the left side.
    darkCorner.addArc(bottomLeftCentre, r, a2, pi, false);
    m_bevelDarkColor.setStroke(painter);
    darkCorner.stroke(painter);
    painter.restore();
}
