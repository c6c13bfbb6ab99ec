/*
 * Draws a twelve-spoke wheel whose spokes fade one after another, and spins it with a repeating
 * rotation animation on the view's layer. startAnimating, stopAnimating and didMoveToSuperview all
 * go through updateSpin. updateSpin adds the animation only while the view is animating and has a
 * superview, and removes it otherwise. Visibility follows m_animating and m_hidesWhenStopped, and
 * setStyle resizes the view about the same centre and redraws it.
 */
#include "ActivityIndicatorView.h"

#include "platform/animation/BasicAnimation.h"

#include <QPainter>

#include <cmath>
#include <limits>
#include <numbers>

namespace {
constexpr int spokeCount = 12;
// Spokes run between these fractions of the radius.
constexpr double spokeInner = 0.45;
constexpr double spokeOuter = 0.92;
// The pen width is a fraction of the radius. For example, a 20-point view has a radius of 10,
// which gives a 1.9-point pen.
constexpr double spokeWidthFraction = 0.19;
// The faintest spoke, trailing the brightest one.
constexpr double faintestAlpha = 0.25;
}

ActivityIndicatorView::ActivityIndicatorView(Style style)
    : View(QRectF(QPointF(), sizeForStyle(style)))
    , m_style(style)
{
    setBackgroundColor(Color::clearColor());
    setOpaque(false);
    setUserInteractionEnabled(false);
    // It starts hidden because it starts stopped and hidesWhenStopped defaults to true.
    setHidden(true);
}

QSizeF ActivityIndicatorView::sizeForStyle(Style style)
{
    // Every style but WhiteLarge gets the 20-point size.
    return style == Style::WhiteLarge ? QSizeF(37, 37) : QSizeF(20, 20);
}

void ActivityIndicatorView::setStyle(Style style)
{
    if (style == m_style)
        return;
    m_style = style;
    // Changing the bounds keeps the view's centre only because it is saved and set again here. For
    // example, a 20-point view centred at (100, 100) grows to 37 points around that same point.
    const QPointF centre = center();
    setBounds(QRectF(QPointF(), sizeForStyle(style)));
    setCenter(centre);
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // While animating, the view stays visible; the new setting applies at the next stop.
    if (!m_animating)
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    setHidden(false);
    updateSpin();
}

void ActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    if (m_hidesWhenStopped)
        setHidden(true);
    updateSpin();
}

void ActivityIndicatorView::didMoveToSuperview()
{
    updateSpin();
}

// The turn runs only while it can be seen to run.
void ActivityIndicatorView::updateSpin()
{
    // The layer's animation under the key is taken as the current state, so no separate flag can
    // drift from it.
    const bool spinning = layer()->animationForKey(spinAnimationKey) != nullptr;
    const bool wanted = m_animating && superview();
    // Returning early here avoids restarting a running turn from angle 0.
    if (spinning == wanted)
        return;
    if (!wanted) {
        layer()->removeAnimationForKey(spinAnimationKey);
        return;
    }
    // One full turn, 0 to 2π, takes turnDuration seconds and repeats without end until the
    // animation is removed.
    auto spin = BasicAnimation::animationWithKeyPath(QStringLiteral("transform.rotation.z"));
    spin->setFromValue(0.0);
    spin->setToValue(2 * std::numbers::pi);
    spin->setDuration(turnDuration);
    spin->setRepeatCount(std::numeric_limits<double>::infinity());
    layer()->addAnimation(spin, spinAnimationKey);
}

void ActivityIndicatorView::drawRect(QPainter& painter, const QRectF&)
{
    const QRectF box = bounds();
    // The radius comes from the shorter side, so the wheel fits a non-square view.
    const double radius = std::min(box.width(), box.height()) / 2;
    const QColor base = m_style == Style::Gray ? QColor(127, 127, 127) : QColor(Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center());
    for (int i = 0; i < spokeCount; ++i) {
        // Spoke 0 (pointing up) is the brightest; the others fade behind it
        // against the direction of the turn.
        QColor colour = base;
        // Alpha falls linearly from 1 for spoke 0 to 0.25 for spoke 11, in steps of 0.75 / 11,
        // about 0.068.
        colour.setAlphaF(1.0 - (1.0 - faintestAlpha) * i / (spokeCount - 1));
        QPen pen(colour, radius * spokeWidthFraction, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // Angles start at straight up (-π/2, since y grows downwards) and decrease by 30° per
        // spoke. Each spoke is therefore counter-clockwise on screen of the one before.
        const double angle = -std::numbers::pi / 2 - i * 2 * std::numbers::pi / spokeCount;
        const QPointF direction(std::cos(angle), std::sin(angle));
        // Spokes run from 45% to 92% of the radius. For example, with a radius of 10 they run from
        // 4.5 to 9.2 points from the centre.
        painter.drawLine(direction * radius * spokeInner, direction * radius * spokeOuter);
    }
}
