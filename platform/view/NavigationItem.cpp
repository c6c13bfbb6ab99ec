/*
 * Each setter emits changed only when the value differs, so a bar watching this item refreshes
 * only on real changes.
 */
#include "NavigationItem.h"

NavigationItem::NavigationItem(const QString& title)
    : m_title(title)
{
}

void NavigationItem::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item)
{
    // Shared pointers compare by the object they point to.
    if (item == m_leftBarButtonItem)
        return;
    m_leftBarButtonItem = std::move(item);
    emit changed();
}
