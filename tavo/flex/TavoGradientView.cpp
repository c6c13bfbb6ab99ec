/*
 * Draws the gradient element and starts its animation. The constructor sanitises alpha and end
 * point once. drawRect paints white, then fills either a solid base colour or a linear gradient
 * from the top centre down to endPointY times the height.
 */
#include "TavoGradientView.h"

#include "TavoFlexAdAnimations.h"
#include "platform/animation/Layer.h"
#include "platform/animation/Transaction.h"
#include "platform/graphics/Gradient.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

float clampedOr(float value, float fallback, float low, float high)
{
    // Non-finite input takes the fallback instead of being clamped: an infinite endPointY gives 0,
    // not 100.
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

} // namespace

TavoGradientView::TavoGradientView(const QRectF& frame, const Color& baseColor, float initialAlpha, float endPointY)
    : View(frame)
    , m_baseGradientColor(baseColor)
    , m_initialAlpha(clampedOr(initialAlpha, 1, 0, 1))
    , m_endPointY(clampedOr(endPointY, 0, 0, maximumEndPointY))
{
    setOpaque(true);
}

void TavoGradientView::drawRect(QPainter& painter, const QRectF&)
{
    const QSizeF size = bounds().size();
    const QRectF area(bounds().topLeft(), size);
    painter.fillRect(area, Qt::white);
    const QPointF start(area.left() + 0.5 * size.width(), area.top());
    // With endPointY 0.5 and height 200, the end lies 100 below the top. Values above 1 put the
    // end below the view, so only part of the ramp shows.
    const QPointF end(start.x(), area.top() + double(m_endPointY) * size.height());
    if (end.y() <= start.y()) {
        // Everything lies past the end point.
        painter.fillRect(area, m_baseGradientColor.qColor());
        return;
    }
    const Gradient gradient({m_baseGradientColor.colorWithAlphaComponent(m_initialAlpha), m_baseGradientColor},
                            {0.0, 1.0});
    painter.setClipRect(area, Qt::IntersectClip);
    // DrawsAfterEndLocation continues the base colour past the end point, and the clip keeps the
    // drawing inside the bounds.
    gradient.drawLinear(painter, start, end, Gradient::DrawsAfterEndLocation);
}

void TavoGradientView::viewDidAppear()
{
    // The markup's begin time counts from this first drawing.
    layer()->addAnimation(TavoFlexAdAnimations::animationStartingAt(m_animation, Transaction::animationBeginTime()));
}
