/*
 * Paints a rounded rectangle, with a 1.5-wide border and a gradient from a lighter fill at the top
 * to fill at the bottom, into a transparent image.
 */
#include "ButtonBackground.h"

#include <QPainter>

#include <cmath>

namespace {
// The top of the button is this much lighter than the bottom (percent).
constexpr int topLighter = 125;
}

Image ButtonBackground::rounded(const QSizeF& size, const Color& fill, const Color& border, double radius)
{
    QImage image(QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))), QImage::Format_ARGB32_Premultiplied);
    // An empty size, after rounding up, gives a null image and an empty result.
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(image.rect()).adjusted(1, 1, -1, -1);
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, fill.qColor().lighter(topLighter));
    gradient.setColorAt(1, fill.qColor());
    painter.setBrush(gradient);
    painter.setPen(QPen(border.qColor(), 1.5));
    painter.drawRoundedRect(box, radius, radius);
    return Image(image);
}
