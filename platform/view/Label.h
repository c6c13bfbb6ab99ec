#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "View.h"

#include <QString>

// A view that shows a text: wrapped at words into at most numberOfLines
// lines (0: as many as fit), centred vertically, aligned horizontally. The
// text is always plain text. A one-line label that adjusts its font size to
// fit the width draws a text too wide for it in a smaller size, down to the
// minimum font size (and never below one point).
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
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumFontSize() const { return m_minimumFontSize; }
    void setMinimumFontSize(double size);
    // The font the text is drawn in: the font, or a smaller one when the
    // text must shrink to fit the width.
    Font fontForDrawing() const;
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
    bool m_adjustsFontSizeToFitWidth = false;
    double m_minimumFontSize = 0;
    Color m_shadowColor;
    QPointF m_shadowOffset{0, -1};
};
