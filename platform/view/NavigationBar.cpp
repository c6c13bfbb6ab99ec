/*
 * The bar keeps a list of navigation items, shows only the last one, and listens for changes on
 * that top item alone. itemRects places the top item's left button at the left edge. titleRect
 * centres the title while keeping it clear of that button, and drawRect paints the bar and then an
 * embossed title.
 */
#include "NavigationBar.h"

#include "platform/graphics/StringDrawing.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr double titleGap = 8;
}

NavigationBar::NavigationBar(const QRectF& frame)
    : BarView(frame)
{
}

NavigationBar::~NavigationBar()
{
    // Drops the subscription to the top item, which is shared and may outlive the bar.
    QObject::disconnect(m_topItemConnection);
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items)
{
    // Null entries are removed, so topItem returns null only for an empty list.
    std::erase(items, nullptr);
    m_items = std::move(items);
    // The previous top item's subscription is dropped first, so its later changes no longer update
    // this bar.
    QObject::disconnect(m_topItemConnection);
    if (const std::shared_ptr<NavigationItem> top = topItem())
        m_topItemConnection = QObject::connect(top.get(), &NavigationItem::changed, this, [this] { topItemDidChange(); });
    // This runs even without a top item, so the bar refreshes after every setItems.
    topItemDidChange();
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const
{
    return m_items.empty() ? nullptr : m_items.back();
}

void NavigationBar::topItemDidChange()
{
    itemsDidChange();
}

Font NavigationBar::titleFont()
{
    return Font::boldSystemFontOfSize(20);
}

std::vector<std::shared_ptr<BarButtonItem>> NavigationBar::shownItems() const
{
    const std::shared_ptr<NavigationItem> top = topItem();
    // Only the top item's left button is shown, so a missing item or button gives no button rects.
    if (!top || !top->leftBarButtonItem())
        return {};
    return {top->leftBarButtonItem()};
}

std::vector<QRectF> NavigationBar::itemRects() const
{
    std::vector<QRectF> rects;
    for (const std::shared_ptr<BarButtonItem>& item : shownItems())
        rects.emplace_back(bounds().left() + edgeInset, bounds().top(), contentWidth(*item), bounds().height());
    return rects;
}

QRectF NavigationBar::titleRect() const
{
    const std::shared_ptr<NavigationItem> top = topItem();
    if (!top || top->title().isEmpty())
        return {};
    const QSizeF size = StringDrawing::sizeWithFont(top->title(), titleFont());
    // Centred in the bar, but clear of the left button on both sides, so
    // that the title stays centred where it fits.
    double left = bounds().left() + edgeInset;
    for (const QRectF& item : itemRects())
        left = std::max(left, item.right() + titleGap);
    // The space left on one side is reserved on the other side too, to keep the title centred. For
    // example, a 320 bar with a button ending at 65 gives left 73 and room 320 - 146 = 174, so the
    // title spans 73 to 247.
    const double room = bounds().width() - 2 * (left - bounds().left());
    // A negative room gives a width of 0, so titleRect is empty and drawRect draws no title.
    const double width = std::min(size.width(), std::max(0.0, room));
    return {bounds().center().x() - width / 2, bounds().center().y() - size.height() / 2, width, size.height()};
}

void NavigationBar::drawRect(QPainter& painter, const QRectF& rect)
{
    BarView::drawRect(painter, rect);
    const QRectF title = titleRect();
    if (title.isEmpty())
        return;
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Font font = titleFont();
    // A dark shadow above the white title, as embossed bar titles have.
    Color::colorWithWhite(0, 0.5).setFill(painter);
    // This shadow pass is one point up.
    StringDrawing::drawInRect(painter, topItem()->title(), title.translated(0, -1), font, Qt::AlignHCenter);
    Color::whiteColor().setFill(painter);
    StringDrawing::drawInRect(painter, topItem()->title(), title, font, Qt::AlignHCenter);
}
