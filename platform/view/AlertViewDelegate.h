#pragma once

class AlertView;

// What an alert tells whoever asked the question.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;

    // The user chose the button at clickedButtonAtIndex (see AlertView for
    // the indexing). Once per shown alert; the alert goes from the screen
    // right after the call and is deleted at the end of the run-loop turn.
    virtual void alertView(AlertView& alertView, int clickedButtonAtIndex) = 0;
};
