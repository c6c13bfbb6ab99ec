/*
 * Paints the icon on a transparent 256-pixel canvas: a dark rounded frame first, then nine tiles
 * rendered by TilePainter and drawn in a grid.
 */
#include "IconPainter.h"

#include "TilePainter.h"

#include <QPainter>
#include <QPainterPath>

QImage IconPainter::paint()
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath frame;
    frame.addRoundedRect(QRectF(8, 8, size - 16, size - 16), 40, 40);
    painter.fillPath(frame, QColor(0x2a, 0x2f, 0x3a));

    // Three rows of three tiles, the colours taken in the board's order.
    const std::vector<TilePainter::Tile>& tiles = TilePainter::tiles();
    const QSize tile(64, 52);
    // Equal gaps around and between tiles: (256 - 192) / 4 = 16 px across, (256 - 156) / 4 = 25 px
    // down.
    const int gapX = (size - 3 * tile.width()) / 4;
    const int gapY = (size - 3 * tile.height()) / 4;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The index wraps over the colour list, so with six colours the last row repeats red,
            // orange, gold.
            const QColor& color = tiles[std::size_t(row * 3 + column) % tiles.size()].color;
            const QPoint origin(gapX + column * (tile.width() + gapX), gapY + row * (tile.height() + gapY));
            painter.drawImage(origin, TilePainter::paint(color, tile));
        }
    }
    return image;
}
