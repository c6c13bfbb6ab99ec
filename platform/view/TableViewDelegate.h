#pragma once

#include "IndexPath.h"

class TableView;

// What a table tells the object that drives it. Optional operations.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;

    // A row was tapped.
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) { }
};
