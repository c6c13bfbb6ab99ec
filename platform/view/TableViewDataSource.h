#pragma once

#include "IndexPath.h"

#include <memory>

class TableView;
class TableViewCell;

// Where a table's rows come from.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    // Optional: one section by default.
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    // The cell of a row: a reused one (TableView::dequeueReusableCellWithIdentifier)
    // or a new one. Nothing leaves the row empty.
    virtual std::unique_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
};
