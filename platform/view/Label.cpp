#include "Label.h"

#include "platform/graphics/StringDrawing.h"

#include <QPainter>

#include <algorithm>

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
    m_numberOfLines = std::max(0, lines);
    setNeedsDisplay();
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
    const double maxHeight = m_numberOfLines > 0 ? std::min(area.height(), m_numberOfLines * m_font.lineHeight())
                                                 : area.height();
    const QSizeF size = StringDrawing::sizeWithFont(m_text, m_font, QSizeF(area.width(), maxHeight));
    const QRectF textRect(area.left(), area.center().y() - size.height() / 2, area.width(), size.height());
    if (!m_shadowColor.isClear()) {
        m_shadowColor.setFill(painter);
        StringDrawing::drawInRect(painter, m_text, textRect.translated(m_shadowOffset), m_font, m_alignment);
    }
    m_textColor.setFill(painter);
    StringDrawing::drawInRect(painter, m_text, textRect, m_font, m_alignment);
}
