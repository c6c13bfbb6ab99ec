/*
 * Draws a table row: a bold text label, a blue fill while pressed, and a one-pixel grey separator.
 * A touch that both starts and ends inside the cell becomes a tap reported to the cell's
 * TableView. The highlight follows the finger: on at touch-down, on or off as it moves in or out,
 * and off at the end or on cancel. The tap is reported only when the superview is a TableView,
 * found with qobject_cast.
 */
#include "TableViewCell.h"

#include "Label.h"
#include "TableView.h"
#include "Touch.h"
#include "TouchSet.h"

#include <QPainter>

namespace {
TableView* tableOf(const View& cell)
{
    return qobject_cast<TableView*>(cell.superview());
}
}

TableViewCell::TableViewCell(Style, const QString& reuseIdentifier)
    : View(QRectF(0, 0, 320, TableView::defaultRowHeight))
    , m_reuseIdentifier(reuseIdentifier)
{
    setBackgroundColor(Color::whiteColor());
    auto label = std::make_unique<Label>();
    label->setBackgroundColor(Color::clearColor());
    label->setOpaque(false);
    label->setUserInteractionEnabled(false);
    // When the font is unavailable, the label keeps its default font.
    if (std::optional<Font> font = Font::fontWithName(QStringLiteral("Helvetica-Bold"), 20))
        label->setFont(*font);
    m_textLabel = addSubview(std::move(label));
    layoutSubviews();
}

TableViewCell::~TableViewCell() = default;

void TableViewCell::layoutSubviews()
{
    // The width is clamped at zero for cells narrower than twice the inset, 20 px.
    m_textLabel->setFrame(QRectF(textInset, 0, std::max(0.0, bounds().width() - 2 * textInset), bounds().height()));
}

void TableViewCell::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    // The text turns white to stay readable on the blue highlight.
    m_textLabel->setTextColor(highlighted ? Color::whiteColor() : Color::blackColor());
    setNeedsDisplay();
}

void TableViewCell::drawRect(QPainter& painter, const QRectF&)
{
    if (m_highlighted)
        painter.fillRect(bounds(), QColor(4, 116, 227));
    // The separator under the row.
    painter.fillRect(QRectF(bounds().left(), bounds().bottom() - 1, bounds().width(), 1), QColor(224, 224, 224));
}

bool TableViewCell::touchIsInside(const TouchSet& touches) const
{
    const Touch* touch = touches.anyObject();
    // Only the first touch is tested; an empty set counts as outside.
    return touch && bounds().contains(touch->locationInView(this));
}

void TableViewCell::touchesBegan(const TouchSet&, const Event&)
{
    setHighlighted(true);
}

void TableViewCell::touchesMoved(const TouchSet& touches, const Event&)
{
    setHighlighted(touchIsInside(touches));
}

void TableViewCell::touchesEnded(const TouchSet& touches, const Event&)
{
    // The highlight clears whether or not the touch ended inside. The table can still ignore the
    // tap if it was dragging.
    const bool inside = touchIsInside(touches);
    setHighlighted(false);
    if (inside) {
        if (TableView* table = tableOf(*this))
            table->cellWasTapped(*this);
    }
}

void TableViewCell::touchesCancelled(const TouchSet&, const Event&)
{
    setHighlighted(false);
}
