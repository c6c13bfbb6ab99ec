#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "View.h"

#include <QString>

// A view that shows a text: wrapped at words into at most numberOfLines
// lines (0: as many as fit), centred vertically, aligned horizontally.
class Label : public View {
    Q_OBJECT

public:
    explicit Label(const QRectF& frame = {});

    QString text() const { return m_text; }
    void setText(const QString& text);
    Font font() const { return m_font; }
    void setFont(const Font& font);
    Color textColor() const { return m_textColor; }
    void setTextColor(const Color& color);
    Qt::Alignment textAlignment() const { return m_alignment; }
    void setTextAlignment(Qt::Alignment alignment);
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    // A shadow under the text (none when clear).
    Color shadowColor() const { return m_shadowColor; }
    void setShadowColor(const Color& color);
    QPointF shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(const QPointF& offset);

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    QString m_text;
    Font m_font;
    Color m_textColor = Color::blackColor();
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_numberOfLines = 1;
    Color m_shadowColor;
    QPointF m_shadowOffset{0, -1};
};
