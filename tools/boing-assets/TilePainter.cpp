/*
 * Paints one tile onto a transparent image in four layers, each over the previous: shadow,
 * gradient body, gloss band, dark outline.
 */
#include "TilePainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double cornerRadius = 11;
constexpr double shadowDrop = 3;
}

const std::vector<TilePainter::Tile>& TilePainter::tiles()
{
    static const std::vector<Tile> all = {
        {QStringLiteral("Tile Red"), QColor::fromRgbF(0.90f, 0.25f, 0.24f)},
        {QStringLiteral("Tile Orange"), QColor::fromRgbF(0.95f, 0.52f, 0.12f)},
        {QStringLiteral("Tile Gold"), QColor::fromRgbF(0.86f, 0.64f, 0.08f)},
        {QStringLiteral("Tile Green"), QColor::fromRgbF(0.26f, 0.66f, 0.30f)},
        {QStringLiteral("Tile Blue"), QColor::fromRgbF(0.18f, 0.51f, 0.88f)},
        {QStringLiteral("Tile Purple"), QColor::fromRgbF(0.56f, 0.34f, 0.80f)},
    };
    return all;
}

QImage TilePainter::paint(const QColor& color, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The body leaves a 1 px margin and room for the shadow below: a 70 x 56 tile gets a 68 x 51
    // body.
    const QRectF body(1, 1, size.width() - 2, size.height() - 2 - shadowDrop);
    QPainterPath shadow;
    // The shadow is the body's shape moved 3 px down, so mostly its lower edge shows below the
    // body.
    shadow.addRoundedRect(body.translated(0, shadowDrop), cornerRadius, cornerRadius);
    painter.fillPath(shadow, QColor(0, 0, 0, 90));

    QPainterPath tile;
    tile.addRoundedRect(body, cornerRadius, cornerRadius);
    // Vertical gradient: lighter at the top, the given colour just past the middle, darker at the
    // bottom.
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, color.lighter(125));
    fill.setColorAt(0.55, color);
    fill.setColorAt(1, color.darker(118));
    painter.fillPath(tile, fill);

    // The gloss: a pale band over the upper half.
    const QRectF glossRect = body.adjusted(3, 2, -3, -body.height() * 0.5);
    QPainterPath gloss;
    gloss.addRoundedRect(glossRect, cornerRadius - 3, cornerRadius - 3);
    QLinearGradient shine(glossRect.topLeft(), glossRect.bottomLeft());
    shine.setColorAt(0, QColor(255, 255, 255, 120));
    shine.setColorAt(1, QColor(255, 255, 255, 18));
    painter.fillPath(gloss, shine);

    // Drawn last so the outline sits over the gloss and the gradient.
    painter.setPen(QPen(color.darker(160), 1));
    painter.drawPath(tile);
    return image;
}
