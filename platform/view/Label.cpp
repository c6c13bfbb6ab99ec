/*
 * Each setter stores its value and asks for a redraw, and nothing is measured until drawing.
 * drawRect takes its font from fontForDrawing, measures the text within the width and the height
 * its line count allows, centres that block vertically, and then draws an optional shadow before
 * the text itself.
 */
#include "Label.h"

#include "platform/graphics/StringDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

Label::Label(const QRectF& frame)
    : View(frame)
    , m_font(Font::systemFontOfSize(Font::labelFontSize()))
{
    setUserInteractionEnabled(false);
}

void Label::setText(const QString& text)
{
    m_text = text;
    setNeedsDisplay();
}

void Label::setFont(const Font& font)
{
    m_font = font;
    setNeedsDisplay();
}

void Label::setTextColor(const Color& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    // A negative line count becomes 0, which drawRect treats as no limit on lines.
    m_numberOfLines = std::max(0, lines);
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    m_adjustsFontSizeToFitWidth = adjusts;
    setNeedsDisplay();
}

void Label::setMinimumFontSize(double size)
{
    // A NaN or infinite minimum becomes 0, and fontForDrawing still keeps the size at least one
    // point.
    m_minimumFontSize = std::isfinite(size) ? std::max(0.0, size) : 0.0;
    setNeedsDisplay();
}

Font Label::fontForDrawing() const
{
    const double width = bounds().width();
    // Shrinking applies only to an adjusting one-line label with text and a positive width.
    // Written as !(width > 0), the test also rejects a NaN width.
    if (!m_adjustsFontSizeToFitWidth || m_numberOfLines != 1 || m_text.isEmpty() || !(width > 0))
        return m_font;
    double size = m_font.pointSize();
    const double textWidth = StringDrawing::sizeWithFont(m_text, m_font).width();
    if (textWidth <= width)
        return m_font;
    // Width grows about linearly with the size; measured sizes are rounded
    // up, so step down from the estimate until the text fits.
    // Never below one point, whatever the minimum says.
    const double minimum = std::min(std::max(m_minimumFontSize, 1.0), size);
    // The first guess scales the size by how much too wide the text is. For example, a 20-point
    // font, a 100-wide label and a 150-wide text give floor(20 * 100 / 150) = 13, and the minimum
    // is 1 when none is set.
    size = std::max(minimum, std::floor(size * width / textWidth));
    Font font = m_font.fontWithSize(size);
    // There are at most eight one-point steps, and the loop stops at the minimum. Whatever size it
    // reaches is used, even if the text still overflows at that size.
    for (int step = 0; step < 8 && size > minimum && StringDrawing::sizeWithFont(m_text, font).width() > width; ++step) {
        size = std::max(minimum, size - 1);
        font = m_font.fontWithSize(size);
    }
    return font;
}

void Label::setShadowColor(const Color& color)
{
    m_shadowColor = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(const QPointF& offset)
{
    m_shadowOffset = offset;
    setNeedsDisplay();
}

void Label::drawRect(QPainter& painter, const QRectF&)
{
    if (m_text.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = bounds();
    const Font font = fontForDrawing();
    // With a line count, the height is capped at that many lines. For example, 2 lines of
    // lineHeight 18 allow 36 points even in a 100-high label, and 0 lines uses the whole height.
    const double maxHeight = m_numberOfLines > 0 ? std::min(area.height(), m_numberOfLines * font.lineHeight())
                                                 : area.height();
    const QSizeF size = StringDrawing::sizeWithFont(m_text, font, QSizeF(area.width(), maxHeight));
    // The text block takes the full width and its measured height, centred vertically, and
    // drawInRect applies the horizontal alignment.
    const QRectF textRect(area.left(), area.center().y() - size.height() / 2, area.width(), size.height());
    // The shadow is painted first so that the text covers it, and the default offset (0, -1) puts
    // it one point above.
    if (!m_shadowColor.isClear()) {
        m_shadowColor.setFill(painter);
        StringDrawing::drawInRect(painter, m_text, textRect.translated(m_shadowOffset), font, m_alignment);
    }
    m_textColor.setFill(painter);
    StringDrawing::drawInRect(painter, m_text, textRect, font, m_alignment);
}
