/*
 * Builds a cell for every row from the data source and stacks the cells top to bottom at one row
 * height in the scroll view's content. reloadData() detaches the current cells into a pool keyed
 * by reuse identifier, asks again for the section and row counts, then requests each cell; the
 * data source can take pooled cells back through dequeueReusableCellWithIdentifier. Cells left in
 * the pool are then destroyed. m_rows keeps the rows in display order, and layoutSubviews() places
 * each cell by its position there. Cells report taps through cellWasTapped(), which becomes a
 * delegate selection.
 */
#include "TableView.h"

#include "TableViewCell.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"

#include <QPointer>

#include <algorithm>

TableView::TableView(const QRectF& frame)
    : ScrollView(frame)
{
    setBackgroundColor(Color::whiteColor());
    setClipsToBounds(true);
}

TableView::~TableView() = default;

void TableView::setRowHeight(double height)
{
    // The !(height >= 0) test rejects negative heights and NaN.
    if (height == m_rowHeight || !(height >= 0))
        return;
    m_rowHeight = height;
    layoutSubviews();
}

void TableView::moveRowsToPool()
{
    for (Row& row : m_rows) {
        if (!row.cell)
            continue;
        std::unique_ptr<View> view = row.cell->removeFromSuperview();
        // Every non-null row cell was added as a TableViewCell in reloadData(), so this downcast
        // matches.
        auto* cell = static_cast<TableViewCell*>(view.release());
        // Clears the highlight so a reused cell does not come back looking pressed.
        cell->setHighlighted(false);
        m_reusePool.emplace(cell->reuseIdentifier(), std::unique_ptr<TableViewCell>(cell));
    }
    m_rows.clear();
}

void TableView::reloadData()
{
    moveRowsToPool();
    m_rowCounts.clear();
    if (m_dataSource) {
        // Negative counts from the data source are treated as zero.
        const int sections = std::max(0, m_dataSource->numberOfSectionsInTableView(*this));
        for (int section = 0; section < sections; ++section)
            m_rowCounts.push_back(std::max(0, m_dataSource->numberOfRowsInSection(*this, section)));
    }
    for (int section = 0; section < int(m_rowCounts.size()); ++section) {
        for (int row = 0; row < m_rowCounts[section]; ++row) {
            const IndexPath indexPath{section, row};
            std::unique_ptr<TableViewCell> cell = m_dataSource->cellForRowAtIndexPath(*this, indexPath);
            // A null cell still gets its row, so the rows below keep their positions.
            m_rows.push_back({indexPath, cell ? addSubview(std::move(cell)) : nullptr});
        }
    }
    // Cells nobody took back are not kept: the next rows may be all different.
    m_reusePool.clear();
    layoutSubviews();
}

std::unique_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const QString& identifier)
{
    const auto found = m_reusePool.find(identifier);
    if (found == m_reusePool.end())
        return nullptr;
    std::unique_ptr<TableViewCell> cell = std::move(found->second);
    m_reusePool.erase(found);
    return cell;
}

int TableView::numberOfSections() const
{
    return int(m_rowCounts.size());
}

int TableView::numberOfRowsInSection(int section) const
{
    // An out-of-range section has zero rows.
    return section >= 0 && section < int(m_rowCounts.size()) ? m_rowCounts[section] : 0;
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const
{
    for (const Row& row : m_rows) {
        if (row.indexPath == indexPath)
            return row.cell;
    }
    return nullptr;
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath& indexPath) const
{
    int index = 0;
    // For example, with row counts {3, 2} and path (1, 1): index = 3 + 1 = 4, so y = 4 × 44 = 176.
    // Sections past the end add nothing, and the row itself is not range-checked.
    for (int section = 0; section < indexPath.section && section < int(m_rowCounts.size()); ++section)
        index += m_rowCounts[section];
    index += indexPath.row;
    return {0, index * m_rowHeight, bounds().width(), m_rowHeight};
}

void TableView::layoutSubviews()
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].cell)
            m_rows[i].cell->setFrame(QRectF(0, double(i) * m_rowHeight, bounds().width(), m_rowHeight));
    }
    setContentSize(QSizeF(bounds().width(), double(m_rows.size()) * m_rowHeight));
}

void TableView::cellWasTapped(TableViewCell& cell)
{
    // A touch that turned into a drag of the table does not select a row.
    if (isDragging() || !m_tableDelegate)
        return;
    for (const Row& row : m_rows) {
        if (row.cell == &cell) {
            m_tableDelegate->didSelectRowAtIndexPath(*this, row.indexPath);
            return;
        }
    }
}
