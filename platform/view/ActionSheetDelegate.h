#pragma once

class ActionSheet;

// What an action sheet tells whoever offered the choice.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;

    // The user chose the button at clickedButtonAtIndex (see ActionSheet for
    // the indexing). Once per shown sheet.
    virtual void actionSheet(ActionSheet& actionSheet, int clickedButtonAtIndex) = 0;
};
