#pragma once

// A row of a table: its section and its row within the section.
struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath indexPathForRow(int row, int inSection) { return {inSection, row}; }
    bool operator==(const IndexPath&) const = default;
};
