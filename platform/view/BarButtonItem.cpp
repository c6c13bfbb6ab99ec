/*
 * Builds and updates bar button items: the three factories call the private constructor through
 * std::shared_ptr and then fill in the image, title or system item. Setters emit changed() so bars
 * showing the item redraw; every setter except setImage does so only when the value differs.
 * title() falls back to the system item's word, and sendAction runs the stored action only on an
 * enabled item.
 */
#include "BarButtonItem.h"

BarButtonItem::BarButtonItem(Style style, std::optional<SystemItem> systemItem, Action action)
    : m_style(style)
    , m_systemItem(systemItem)
    , m_action(std::move(action))
{
}

std::shared_ptr<BarButtonItem> BarButtonItem::itemWithImage(const Image& image, Style style, Action action)
{
    // Plain new is used rather than make_shared because the constructor is private.
    std::shared_ptr<BarButtonItem> item(new BarButtonItem(style, std::nullopt, std::move(action)));
    item->m_image = image;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::itemWithTitle(const QString& title, Style style, Action action)
{
    std::shared_ptr<BarButtonItem> item(new BarButtonItem(style, std::nullopt, std::move(action)));
    item->m_title = title;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::itemWithSystemItem(SystemItem systemItem, Action action)
{
    // Done gets the Done style and Cancel the bordered one; every other system item, spaces
    // included, is plain.
    Style style = Style::Plain;
    if (systemItem == SystemItem::Done)
        style = Style::Done;
    else if (systemItem == SystemItem::Cancel)
        style = Style::Bordered;
    return std::shared_ptr<BarButtonItem>(new BarButtonItem(style, systemItem, std::move(action)));
}

void BarButtonItem::setImage(const Image& image)
{
    m_image = image;
    emit changed();
}

QString BarButtonItem::title() const
{
    // A set title wins; with no title and no system item, the empty title is returned.
    if (!m_title.isEmpty() || !m_systemItem)
        return m_title;
    switch (*m_systemItem) {
    case SystemItem::Done:
        return QStringLiteral("Done");
    case SystemItem::Cancel:
        return QStringLiteral("Cancel");
    default:
        return {};
    }
}

void BarButtonItem::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

void BarButtonItem::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    emit changed();
}

void BarButtonItem::sendAction()
{
    if (!m_enabled || !m_action)
        return;
    // The action may replace this item's action or drop the item.
    const Action action = m_action;
    action(*this);
}
