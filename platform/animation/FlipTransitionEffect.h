#pragma once

#include "LayerState.h"

#include <QGraphicsEffect>
#include <QImage>

// Draws a view turning about its vertical axis in perspective, in place of
// the view and its subviews: the image of the old content turns away during
// the first half, the new content turns in during the second. The new
// content is a cached image when one is given, else the live view.
// Scenes showing it must be unindexed (QGraphicsScene::NoIndex, as the
// application's scene is): Qt 6.4's BSP index keeps dangling entries for the
// children of an item whose graphics effect is removed.
class FlipTransitionEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    using Direction = LayerState::Flip::Direction;

    // before and after are images of rect (the view's bounds) at any scale.
    FlipTransitionEffect(const QRectF& rect, QImage before, QImage after, QObject* parent = nullptr);

    // Shows the flip at this stage (progress 0 to 1) over rect.
    void setFlip(const LayerState::Flip& flip, const QRectF& rect);
    const LayerState::Flip& flip() const { return m_flip; }

    // The turn about the centre of rect at angle degrees (0 facing the
    // viewer; positive angles bring the left edge nearer) in perspective
    // seen from a distance of a few widths.
    static QTransform flipTransform(const QRectF& rect, double degrees);
    // The angle at which the face shown at progress stands, and whether that
    // face is the new content.
    static double faceAngle(const LayerState::Flip& flip, bool* showsNewContent);

    QRectF boundingRectFor(const QRectF& sourceRect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    static double viewerDistance(const QRectF& rect);

    QRectF m_rect;
    QImage m_before;
    QImage m_after;
    LayerState::Flip m_flip;
};
