#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <Qt>

class Font;
class QPainter;

// Measuring and drawing text in points. Text is drawn in the painter's fill
// colour (its brush; the pen's colour when there is no brush), wrapped at
// word boundaries, and a word too long for a line is broken where it must.
// Sizes are rounded up to whole points.
class StringDrawing {
public:
    // The size of text on one line.
    static QSizeF sizeWithFont(const QString& text, const Font& font);
    // The size of text wrapped to the constrained width, counting only the
    // lines that fit in the constrained height (at least one).
    static QSizeF sizeWithFont(const QString& text, const Font& font, const QSizeF& constrainedSize);

    // The start of text that, wrapped to the constrained width, fills every
    // line that fits in the constrained height: measured or drawn there, it
    // gives what the whole text gives, and only it is laid out, however
    // long the text. The whole text when it does not fill those lines.
    static QString visiblePart(const QString& text, const Font& font, const QSizeF& constrainedSize);

    // Draws text on one line with its top left at point. Returns its size.
    static QSizeF drawAtPoint(QPainter& painter, const QString& text, const QPointF& point, const Font& font);
    // Draws text wrapped into rect, each line aligned horizontally as asked,
    // leaving out the lines that do not fit. Returns the size drawn.
    static QSizeF drawInRect(QPainter& painter, const QString& text, const QRectF& rect, const Font& font,
                             Qt::Alignment alignment = Qt::AlignLeft);
};
