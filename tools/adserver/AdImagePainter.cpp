/*
 * Draws ad pictures with QPainter from an ad's colours and glyph. tileImage and bannerImage each
 * create an image, fill it with a gradient and call drawGlyph, which dispatches to one of four
 * shape helpers. The helpers place every point as a fraction of the box they are given, so the
 * same glyph scales from the tile's 32-pixel box to the banner's 36-pixel one. bannerImage then
 * adds a shine over the upper half and the ad's text with a drop shadow.
 */
#include "AdImagePainter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// A vertical gradient runs from the top edge (from) to the bottom edge (to); a horizontal one runs
// from the left edge to the right.
void fillGradient(QPainter& painter, const QRectF& box, const QColor& from, const QColor& to, bool horizontal)
{
    QLinearGradient gradient(box.topLeft(), horizontal ? box.topRight() : box.bottomLeft());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(box, gradient);
}

void drawSpeaker(QPainter& painter, const QRectF& b)
{
    QPainterPath body;
    // A six-point outline: the narrow rectangle from 0.15 to 0.32 of the width, then the cone
    // widening to the full 0.18–0.82 height at x = 0.55.
    body.moveTo(b.left() + b.width() * 0.15, b.top() + b.height() * 0.38);
    body.lineTo(b.left() + b.width() * 0.32, b.top() + b.height() * 0.38);
    body.lineTo(b.left() + b.width() * 0.55, b.top() + b.height() * 0.18);
    body.lineTo(b.left() + b.width() * 0.55, b.top() + b.height() * 0.82);
    body.lineTo(b.left() + b.width() * 0.32, b.top() + b.height() * 0.62);
    body.lineTo(b.left() + b.width() * 0.15, b.top() + b.height() * 0.62);
    body.closeSubpath();
    painter.fillPath(body, Qt::white);
    painter.setPen(QPen(Qt::white, b.width() * 0.06, Qt::SolidLine, Qt::RoundCap));
    // Two sound waves are centred on the cone's mouth at x = 0.55; in the banner's 36-pixel box
    // the radii are about 6.5 and 10.8 pixels. Arc angles are in sixteenths of a degree, so -45*16
    // and 90*16 draw a quarter circle from -45 to +45 degrees, facing right.
    for (double radius : {0.18, 0.3}) {
        const QRectF arc(b.left() + b.width() * (0.55 - radius), b.center().y() - b.height() * radius,
                         b.width() * radius * 2, b.height() * radius * 2);
        painter.drawArc(arc, -45 * 16, 90 * 16);
    }
}

void drawDrum(QPainter& painter, const QRectF& b)
{
    const QRectF shell(b.left() + b.width() * 0.18, b.top() + b.height() * 0.35, b.width() * 0.64,
                       b.height() * 0.45);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The body is the shell minus 20% at its top and bottom, so the two ellipses that follow can
    // round off its ends.
    painter.drawRect(shell.adjusted(0, shell.height() * 0.2, 0, -shell.height() * 0.2));
    painter.drawEllipse(QRectF(shell.left(), shell.bottom() - shell.height() * 0.4, shell.width(), shell.height() * 0.4));
    // A translucent top ellipse (alpha 170) stands out against the white body as the drum head.
    painter.setBrush(QColor(255, 255, 255, 170));
    painter.drawEllipse(QRectF(shell.left(), shell.top(), shell.width(), shell.height() * 0.4));
    painter.setPen(QPen(Qt::white, b.width() * 0.05, Qt::SolidLine, Qt::RoundCap));
    // Two sticks slope from the upper corners toward the head, mirrored about the middle.
    painter.drawLine(QPointF(b.left() + b.width() * 0.3, b.top() + b.height() * 0.12),
                     QPointF(b.left() + b.width() * 0.45, b.top() + b.height() * 0.38));
    painter.drawLine(QPointF(b.left() + b.width() * 0.72, b.top() + b.height() * 0.12),
                     QPointF(b.left() + b.width() * 0.57, b.top() + b.height() * 0.38));
}

void drawNote(QPainter& painter, const QRectF& b)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(b.left() + b.width() * 0.2, b.top() + b.height() * 0.62, b.width() * 0.28,
                               b.height() * 0.2));
    painter.drawRect(QRectF(b.left() + b.width() * 0.42, b.top() + b.height() * 0.18, b.width() * 0.07,
                            b.height() * 0.55));
    // The flag leaves the top of the stem at 0.18 of the height and bulges out to 0.72 of the
    // width at 0.55 of the height. It then curves back to the stem at 0.34.
    QPainterPath flag;
    flag.moveTo(b.left() + b.width() * 0.49, b.top() + b.height() * 0.18);
    flag.cubicTo(b.left() + b.width() * 0.7, b.top() + b.height() * 0.25, b.left() + b.width() * 0.8,
                 b.top() + b.height() * 0.4, b.left() + b.width() * 0.72, b.top() + b.height() * 0.55);
    flag.cubicTo(b.left() + b.width() * 0.7, b.top() + b.height() * 0.42, b.left() + b.width() * 0.6,
                 b.top() + b.height() * 0.36, b.left() + b.width() * 0.49, b.top() + b.height() * 0.34);
    flag.closeSubpath();
    painter.fillPath(flag, Qt::white);
}

void drawBubble(QPainter& painter, const QRectF& b)
{
    QPainterPath bubble;
    const QRectF round(b.left() + b.width() * 0.14, b.top() + b.height() * 0.18, b.width() * 0.72,
                       b.height() * 0.5);
    bubble.addRoundedRect(round, b.width() * 0.14, b.height() * 0.14);
    QPainterPath tail;
    // The tail starts 1 pixel above the bubble's bottom edge, so the two shapes overlap and
    // united() gives one outline with no seam.
    tail.moveTo(b.left() + b.width() * 0.3, round.bottom() - 1);
    tail.lineTo(b.left() + b.width() * 0.24, b.top() + b.height() * 0.84);
    tail.lineTo(b.left() + b.width() * 0.46, round.bottom() - 1);
    tail.closeSubpath();
    painter.fillPath(bubble.united(tail), Qt::white);
}

} // namespace

void AdImagePainter::drawGlyph(QPainter& painter, AdCatalog::Glyph glyph, const QRectF& box)
{
    // The helpers change the pen and brush, so save and restore hand the painter back to the
    // caller unchanged.
    painter.save();
    switch (glyph) {
    case AdCatalog::Glyph::Speaker:
        drawSpeaker(painter, box);
        break;
    case AdCatalog::Glyph::Drum:
        drawDrum(painter, box);
        break;
    case AdCatalog::Glyph::Note:
        drawNote(painter, box);
        break;
    case AdCatalog::Glyph::Bubble:
        drawBubble(painter, box);
        break;
    }
    painter.restore();
}

QImage AdImagePainter::tileImage(const AdCatalog::Ad& ad)
{
    // A new QImage holds no defined pixels, so the gradient below must cover the whole tile.
    QImage image(tileSize, tileSize, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, tileSize, tileSize);
    // The tile runs top to bottom, from the accent to the ad's colour.
    fillGradient(painter, box, ad.accent, ad.colour, false);
    // An inset of 3 pixels on each side gives the glyph a 32-pixel box inside the 38-pixel tile.
    drawGlyph(painter, ad.glyph, box.adjusted(3, 3, -3, -3));
    return image;
}

QImage AdImagePainter::bannerImage(const AdCatalog::Ad& ad)
{
    QImage image(bannerWidth, bannerHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box(0, 0, bannerWidth, bannerHeight);
    fillGradient(painter, box, ad.colour, ad.accent, true);
    // A soft shine over the upper half.
    fillGradient(painter, QRectF(0, 0, bannerWidth, bannerHeight / 2.0), QColor(255, 255, 255, 90),
                 QColor(255, 255, 255, 20), false);
    // The glyph takes the left 36x36 square, 4 pixels from the top and bottom of the 44-pixel
    // banner.
    drawGlyph(painter, ad.glyph, QRectF(6, 4, 36, 36));

    // A pixel size, not a point size, keeps the text height fixed relative to the image's fixed
    // pixel dimensions.
    QFont font(QStringLiteral("Helvetica"));
    font.setBold(true);
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 90));
    // The text starts at x = 50, right of the glyph, and is 262 pixels wide, leaving an 8-pixel
    // right margin.
    const QRectF textBox(50, 0, bannerWidth - 58, bannerHeight);
    // The shadow is drawn first, 1 pixel down and right in translucent black, then the white text
    // goes over it. Word wrap lets a long text take two lines.
    painter.drawText(textBox.translated(1, 1), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, ad.text);
    painter.setPen(Qt::white);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, ad.text);
    return image;
}
