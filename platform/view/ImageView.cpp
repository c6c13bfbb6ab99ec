/*
 * Shows one image stretched over the view's bounds; touches are off from construction.
 */
#include "ImageView.h"

#include <QPainter>

ImageView::ImageView(const QRectF& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const Image& image)
    : ImageView(QRectF(QPointF(), image.size()))
{
    m_image = image;
}

void ImageView::setImage(const Image& image)
{
    m_image = image;
    setNeedsDisplay();
}

void ImageView::drawRect(QPainter& painter, const QRectF&)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The whole image fills bounds whatever the dirty rect.
    m_image.drawInRect(painter, bounds());
}
