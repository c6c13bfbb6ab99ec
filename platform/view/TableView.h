#pragma once

#include "IndexPath.h"
#include "ScrollView.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;

// A list of rows in a scroll view, one below the other, each a cell that
// the data source makes. reloadData() asks the data source again: the
// cells shown go to a reuse pool by their identifier, from which the data
// source takes them back (dequeueReusableCellWithIdentifier) while it makes
// the new rows. Every row gets its cell at reload, so the table suits lists
// of a few hundred rows at most.
//
// A tap on a cell tells the delegate didSelectRowAtIndexPath(); a drag
// scrolls the rows. The data source and the delegate are not owned.
class TableView : public ScrollView {
    Q_OBJECT

public:
    static constexpr double defaultRowHeight = 44;

    explicit TableView(const QRectF& frame = {});
    ~TableView() override;

    TableViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource* dataSource) { m_dataSource = dataSource; }
    TableViewDelegate* tableDelegate() const { return m_tableDelegate; }
    void setTableDelegate(TableViewDelegate* delegate) { m_tableDelegate = delegate; }

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);

    // Makes the rows anew from the data source.
    void reloadData();
    // A cell of the pool made for identifier, handed over to the caller; nothing when none is left.
    std::unique_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const QString& identifier);

    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;
    // The cell shown for a row, or nullptr.
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    // Where a row stands, in content coordinates.
    QRectF rectForRowAtIndexPath(const IndexPath& indexPath) const;

    // Called by a cell of this table that was tapped.
    void cellWasTapped(TableViewCell& cell);

protected:
    void layoutSubviews() override;

private:
    struct Row {
        IndexPath indexPath;
        TableViewCell* cell; // a subview, or nullptr for an empty row
    };

    void moveRowsToPool();

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;
    double m_rowHeight = defaultRowHeight;
    std::vector<int> m_rowCounts;
    std::vector<Row> m_rows;
    std::multimap<QString, std::unique_ptr<TableViewCell>> m_reusePool;
};
