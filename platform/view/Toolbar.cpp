/*
 * Lays out toolbar items from left to right. Buttons keep their content width, with a fixed gap
 * between two neighbouring buttons, and flexible spaces split whatever width is left.
 */
#include "Toolbar.h"

Toolbar::Toolbar(const QRectF& frame)
    : BarView(frame)
{
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items)
{
    // Dropping null entries lets itemRects() dereference every item.
    std::erase(items, nullptr);
    m_items = std::move(items);
    itemsDidChange();
}

std::vector<QRectF> Toolbar::itemRects() const
{
    const QRectF area = bounds().adjusted(edgeInset, 0, -edgeInset, 0);
    double fixed = 0;
    int flexibleCount = 0;
    int gaps = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->isFlexibleSpace()) {
            ++flexibleCount;
            continue;
        }
        fixed += contentWidth(*m_items[i]);
        // Two neighbouring buttons keep a gap; a flexible space between them
        // stands in for it.
        if (i > 0 && !m_items[i - 1]->isFlexibleSpace())
            ++gaps;
    }
    // For example, bounds 320 wide give an area of 308. Two 50-wide buttons and no flexible space:
    // gaps = 1, free = 308 − 100 − 10 = 198, x starts at 6 + 99 = 105, so the buttons span 105–155
    // and 165–215. With a flexible space between them, gaps = 0 and the space gets 208.
    const double free = area.width() - fixed - gaps * itemGap;
    const double flexibleWidth = flexibleCount > 0 ? std::max(0.0, free / flexibleCount) : 0;
    // When the buttons are wider than the area, free is negative and they start at the left inset.
    double x = area.left() + (flexibleCount == 0 ? std::max(0.0, free / 2) : 0);

    std::vector<QRectF> rects;
    rects.reserve(m_items.size());
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const BarButtonItem& item = *m_items[i];
        if (i > 0 && !item.isFlexibleSpace() && !m_items[i - 1]->isFlexibleSpace())
            x += itemGap;
        const double width = item.isFlexibleSpace() ? flexibleWidth : contentWidth(item);
        rects.emplace_back(x, bounds().top(), width, bounds().height());
        x += width;
    }
    return rects;
}
