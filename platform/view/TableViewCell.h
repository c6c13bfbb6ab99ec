#pragma once

#include "View.h"

#include <QString>

class Label;

// One row of a table: a view with a text label, made for a reuse
// identifier. A tap on it (down and up inside, not turned into a drag of
// the table) selects its row; while the finger is down it is highlighted.
class TableViewCell : public View {
    Q_OBJECT

public:
    // The platform's codes; only the default style is drawn.
    enum class Style { Default = 0 };
    // Space left and right of the text.
    static constexpr double textInset = 10;

    TableViewCell(Style style, const QString& reuseIdentifier);
    ~TableViewCell() override;

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    // The row's text, plain text in one line.
    Label* textLabel() const { return m_textLabel; }

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    bool touchIsInside(const TouchSet& touches) const;

    QString m_reuseIdentifier;
    Label* m_textLabel; // a subview
    bool m_highlighted = false;
};
