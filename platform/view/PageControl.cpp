/*
 * The page count and current page are kept in range by their setters. drawRect decides how many
 * dots fit the rect it is given and picks which run of pages to show, keeping the current page in
 * view. It then paints the dots, with the current one opaque.
 */
#include "PageControl.h"

#include <QPainter>

#include <algorithm>

PageControl::PageControl(const QRectF& frame)
    : View(frame)
{
    setBackgroundColor(Color::clearColor());
}

void PageControl::setNumberOfPages(int pages)
{
    m_numberOfPages = std::max(0, pages);
    // The current page follows into range; with no pages it stays 0.
    m_currentPage = std::clamp(m_currentPage, 0, std::max(0, m_numberOfPages - 1));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page)
{
    m_currentPage = std::clamp(page, 0, std::max(0, m_numberOfPages - 1));
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    m_hidesForSinglePage = hides;
    setNeedsDisplay();
}

bool PageControl::hidesDots() const
{
    return m_numberOfPages == 0 || (m_hidesForSinglePage && m_numberOfPages == 1);
}

QSizeF PageControl::sizeForNumberOfPages(int pages)
{
    const int count = std::max(0, pages);
    // For example, 3 pages need 3 * 6 + 2 * 10 = 38 points of width, and the height is always 36.
    const double width = count > 0 ? count * dotDiameter + (count - 1) * dotSpacing : 0;
    return {width, 36};
}

void PageControl::drawRect(QPainter& painter, const QRectF& rect)
{
    if (hidesDots())
        return;
    const double pitch = dotDiameter + dotSpacing;
    // Adding one spacing lets the last dot go without a gap after it. For example, a width of 100
    // gives 110 / 16, which truncates to 6 dots, and those 6 dots use 86 points.
    const int fitting = int(std::max(0.0, (rect.width() + dotSpacing) / pitch));
    // At least one dot is drawn, however narrow the rect.
    const int count = std::min(m_numberOfPages, std::max(1, fitting));
    const double rowWidth = count * dotDiameter + (count - 1) * dotSpacing;
    const double left = rect.center().x() - rowWidth / 2;
    const double top = rect.center().y() - dotDiameter / 2;
    // The current page's dot stays in the row when not all dots fit.
    const int first = std::clamp(m_currentPage - count + 1, 0, m_numberOfPages - count);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const int page = first + i;
        // The current dot is opaque white and the others are half-transparent white.
        painter.setBrush(page == m_currentPage ? QColor(255, 255, 255) : QColor(255, 255, 255, 128));
        painter.drawEllipse(QRectF(left + i * pitch, top, dotDiameter, dotDiameter));
    }
}
