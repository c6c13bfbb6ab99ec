#pragma once

#include <QString>

class SearchBar;

// What a search bar tells the object that drives it. Every operation is
// optional; the defaults do nothing.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;

    // The field got the keyboard focus / lost it.
    virtual void searchBarTextDidBeginEditing(SearchBar&) { }
    virtual void searchBarTextDidEndEditing(SearchBar&) { }
    // The person changed the text (typing, deleting, pasting); setText()
    // does not report.
    virtual void searchBarTextDidChange(SearchBar&, const QString& /*text*/) { }
    // Return was pressed in the field.
    virtual void searchBarSearchButtonClicked(SearchBar&) { }
    // The Cancel button was tapped.
    virtual void searchBarCancelButtonClicked(SearchBar&) { }
};
