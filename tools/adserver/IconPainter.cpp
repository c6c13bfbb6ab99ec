/*
 * Draws the server's icons on transparent square images and encodes them as PNG. browserIcon()
 * fills an arrow path, mirrored for the "back" names and faded for the "_disable" ones.
 * actionIcon() draws a shaded rounded tile in the action's colour and then hands off to
 * drawActionGlyph() for the white symbol. Both return a null image for names outside their lists,
 * and png() turns any image into bytes.
 */
#include "IconPainter.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QColor glyphColor(255, 255, 255);

QPainterPath arrow(double size, bool pointsLeft)
{
    // A chevron-like arrow head over a short shaft, pointing right.
    QPainterPath path;
    // Coordinates are fractions of size. At 24 pixels the shaft spans x 6 to 13.2 at y 10.08 to
    // 13.92, and the tip sits at (20.4, 12).
    path.moveTo(size * 0.25, size * 0.42);
    path.lineTo(size * 0.55, size * 0.42);
    path.lineTo(size * 0.55, size * 0.22);
    path.lineTo(size * 0.85, size * 0.5);
    path.lineTo(size * 0.55, size * 0.78);
    path.lineTo(size * 0.55, size * 0.58);
    path.lineTo(size * 0.25, size * 0.58);
    path.closeSubpath();
    if (!pointsLeft)
        return path;
    QTransform mirror;
    // Translate and then flip maps x to size - x, which mirrors the arrow inside the same square;
    // the tip at 20.4 moves to 3.6.
    mirror.translate(size, 0);
    mirror.scale(-1, 1);
    return mirror.map(path);
}

QColor tileColor(const QString& name)
{
    if (name == QLatin1String("url")) return QColor(52, 120, 220);
    if (name == QLatin1String("app")) return QColor(90, 90, 200);
    if (name == QLatin1String("itunes")) return QColor(200, 60, 150);
    if (name == QLatin1String("call")) return QColor(40, 170, 70);
    if (name == QLatin1String("contact")) return QColor(230, 140, 30);
    if (name == QLatin1String("canvas")) return QColor(120, 80, 170);
    if (name == QLatin1String("video")) return QColor(210, 50, 50);
    // Every name not matched above gets this colour, which the list uses for "map".
    return QColor(30, 150, 150); // map
}

} // namespace

QStringList IconPainter::browserIconNames()
{
    return {QStringLiteral("back"), QStringLiteral("back_disable"), QStringLiteral("forward"),
            QStringLiteral("forward_disable")};
}

QStringList IconPainter::actionIconNames()
{
    return {QStringLiteral("url"), QStringLiteral("app"), QStringLiteral("itunes"), QStringLiteral("call"),
            QStringLiteral("contact"), QStringLiteral("canvas"), QStringLiteral("video"), QStringLiteral("map")};
}

QImage IconPainter::blankImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage IconPainter::browserIcon(const QString& name)
{
    // Checked against the list so only known names are drawn; callers get a null image otherwise.
    if (!browserIconNames().contains(name))
        return {};
    QImage image = blankImage(browserIconSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = glyphColor;
    // The disabled variants use the same arrow at 35% opacity.
    if (name.endsWith(QLatin1String("_disable")))
        color.setAlphaF(0.35);
    // "back" and "back_disable" point left; the forward names point right.
    painter.fillPath(arrow(browserIconSize, name.startsWith(QLatin1String("back"))), color);
    return image;
}

QImage IconPainter::actionIcon(const QString& name)
{
    if (!actionIconNames().contains(name))
        return {};
    const double size = actionIconSize;
    QImage image = blankImage(actionIconSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // A rounded tile with a soft top-to-bottom shade, then the white glyph.
    const QColor base = tileColor(name);
    // A vertical gradient over the full height: lighter at the top, darker at the bottom.
    QLinearGradient shade(0, 0, 0, size);
    shade.setColorAt(0, base.lighter(135));
    shade.setColorAt(1, base.darker(115));
    QPainterPath tile;
    // Inset by 1 pixel with 6-pixel corners, so the antialiased border stays inside the 30-pixel
    // image.
    tile.addRoundedRect(QRectF(1, 1, size - 2, size - 2), 6, 6);
    painter.fillPath(tile, shade);
    // No pen and a white brush: each glyph shape is filled unless its branch picks a pen.
    painter.setPen(Qt::NoPen);
    painter.setBrush(glyphColor);
    drawActionGlyph(painter, name, size);
    return image;
}

void IconPainter::drawActionGlyph(QPainter& painter, const QString& name, double size)
{
    const double c = size / 2;
    // Stroke width scales with size: 2.1 pixels at 30.
    QPen line(glyphColor, size * 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (name == QLatin1String("url")) { // a globe
        painter.setBrush(Qt::NoBrush);
        painter.setPen(line);
        painter.drawEllipse(QPointF(c, c), size * 0.3, size * 0.3);
        // The narrow ellipse, 0.12 wide by 0.3 tall, is the globe's meridian.
        painter.drawEllipse(QPointF(c, c), size * 0.12, size * 0.3);
        painter.drawLine(QPointF(c - size * 0.3, c), QPointF(c + size * 0.3, c));
    } else if (name == QLatin1String("app")) { // four small tiles
        const double tileSize = size * 0.22;
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 2; ++column) {
                // A 2 by 2 grid of tiles 0.22 of size, spaced 0.28 apart; at 30 pixels that is
                // 6.6-pixel tiles at x and y 7.5 and 15.9.
                painter.drawRoundedRect(QRectF(size * 0.25 + column * size * 0.28, size * 0.25 + row * size * 0.28,
                                               tileSize, tileSize),
                                        2, 2);
            }
        }
    } else if (name == QLatin1String("itunes")) { // a music note
        // Drawn before the pen is set, so the note head is filled and the stem and flag that
        // follow are stroked.
        painter.drawEllipse(QPointF(size * 0.4, size * 0.7), size * 0.11, size * 0.08);
        painter.setPen(line);
        painter.drawLine(QPointF(size * 0.5, size * 0.7), QPointF(size * 0.5, size * 0.25));
        painter.drawLine(QPointF(size * 0.5, size * 0.25), QPointF(size * 0.7, size * 0.33));
    } else if (name == QLatin1String("call")) { // a handset
        QPainterPath handset;
        handset.moveTo(size * 0.3, size * 0.22);
        handset.cubicTo(size * 0.18, size * 0.45, size * 0.5, size * 0.84, size * 0.78, size * 0.72);
        painter.setBrush(Qt::NoBrush);
        // A wider stroke without a brush, so the curve reads as a thick handset.
        painter.setPen(QPen(glyphColor, size * 0.14, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(handset);
    } else if (name == QLatin1String("contact")) { // head and shoulders
        painter.drawEllipse(QPointF(c, size * 0.37), size * 0.12, size * 0.12);
        // Chord angles are in sixteenths of a degree; 0 to 180 * 16 keeps the upper half as
        // shoulders.
        painter.drawChord(QRectF(size * 0.25, size * 0.52, size * 0.5, size * 0.44), 0, 180 * 16);
    } else if (name == QLatin1String("canvas")) { // a framed picture
        painter.setBrush(Qt::NoBrush);
        painter.setPen(line);
        painter.drawRect(QRectF(size * 0.24, size * 0.28, size * 0.52, size * 0.44));
        painter.drawLine(QPointF(size * 0.3, size * 0.64), QPointF(size * 0.45, size * 0.45));
        painter.drawLine(QPointF(size * 0.45, size * 0.45), QPointF(size * 0.7, size * 0.64));
    } else if (name == QLatin1String("video")) { // a play sign
        QPainterPath play;
        play.moveTo(size * 0.38, size * 0.28);
        play.lineTo(size * 0.72, c);
        play.lineTo(size * 0.38, size * 0.72);
        play.closeSubpath();
        painter.drawPath(play);
    } else { // map: a pin
        QPainterPath pin;
        pin.moveTo(c, size * 0.8);
        pin.cubicTo(size * 0.2, size * 0.45, size * 0.3, size * 0.18, c, size * 0.18);
        pin.cubicTo(size * 0.7, size * 0.18, size * 0.8, size * 0.45, c, size * 0.8);
        painter.drawPath(pin);
        // A dot in the tile's colour inside the white pin looks like a hole through it.
        painter.setBrush(tileColor(name));
        painter.drawEllipse(QPointF(c, size * 0.4), size * 0.08, size * 0.08);
    }
}

QByteArray IconPainter::png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Written through a QBuffer into the byte array, so nothing touches the disk.
    image.save(&buffer, "PNG");
    return bytes;
}
