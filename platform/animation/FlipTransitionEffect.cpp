#include "FlipTransitionEffect.h"

#include "platform/graphics/Transform3D.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// How far away the viewer stands, in widths of the turning view: close
// enough that the near edge visibly grows.
constexpr double viewerDistanceInWidths = 2.5;
} // namespace

FlipTransitionEffect::FlipTransitionEffect(const QRectF& rect, QImage before, QImage after, QObject* parent)
    : QGraphicsEffect(parent)
    , m_rect(rect)
    , m_before(std::move(before))
    , m_after(std::move(after))
{
}

void FlipTransitionEffect::setFlip(const LayerState::Flip& flip, const QRectF& rect)
{
    if (flip == m_flip && rect == m_rect)
        return;
    m_flip = flip;
    if (rect != m_rect) {
        m_rect = rect;
        updateBoundingRect();
    }
    update();
}

double FlipTransitionEffect::viewerDistance(const QRectF& rect)
{
    return viewerDistanceInWidths * std::max({rect.width(), rect.height(), 1.0});
}

QTransform FlipTransitionEffect::flipTransform(const QRectF& rect, double degrees)
{
    const QPointF centre = rect.center();
    QMatrix4x4 perspective;
    perspective(3, 2) = float(-1.0 / viewerDistance(rect));
    QMatrix4x4 turn;
    turn.translate(float(centre.x()), float(centre.y()));
    turn *= perspective;
    turn.rotate(float(degrees), 0, 1, 0);
    turn.translate(float(-centre.x()), float(-centre.y()));
    return Transform3D::toProjectedTransform(turn);
}

// From the right, the right edge comes towards the viewer and the view
// turns leftwards; the back face (the new content) then turns in from the
// other side. From the left is the mirror image.
double FlipTransitionEffect::faceAngle(const LayerState::Flip& flip, bool* showsNewContent)
{
    const double turned = std::clamp(flip.progress, 0.0, 1.0) * 180.0;
    const double sign = flip.direction == Direction::FromRight ? -1.0 : 1.0;
    const bool second = turned > 90.0;
    if (showsNewContent)
        *showsNewContent = second;
    return second ? sign * (turned - 180.0) : sign * turned;
}

QRectF FlipTransitionEffect::boundingRectFor(const QRectF& sourceRect) const
{
    // The near edge grows by at most d / (d - w/2). Qt asks in the item's
    // coordinates and, for a changed child, in the view's: the rect given is
    // grown in its own coordinates, never joined with the item's bounds,
    // which would stretch a banner's dirty area to the top of the screen.
    const double distance = viewerDistance(m_rect);
    const double growth = distance / (distance - m_rect.width() / 2) - 1;
    const double dx = sourceRect.width() * growth / 2 + 2;
    const double dy = sourceRect.height() * growth / 2 + 2;
    return sourceRect.adjusted(-dx, -dy, dx, dy);
}

void FlipTransitionEffect::draw(QPainter* painter)
{
    bool showsNew = false;
    const double degrees = faceAngle(m_flip, &showsNew);
    if (std::abs(degrees) >= 89.9)
        return; // edge on: nothing to see
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setTransform(flipTransform(m_rect, degrees), true);
    if (!showsNew) {
        painter->drawImage(m_rect, m_before);
    } else if (!m_after.isNull()) {
        painter->drawImage(m_rect, m_after);
    } else {
        QPoint offset;
        const QPixmap live = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->drawPixmap(offset, live);
    }
    painter->restore();
}
