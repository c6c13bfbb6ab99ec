#pragma once

class ScrollView;

// What a scroll view tells whoever follows it. Every operation is optional:
// the defaults do nothing.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    // The content offset changed (by a drag, a settling or a call).
    virtual void scrollViewDidScroll(ScrollView&) { }
    // The finger lifted; willDecelerate when the content still moves on.
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) { }
    // The content came to rest after a drag.
    virtual void scrollViewDidEndDecelerating(ScrollView&) { }
    // An animated setContentOffset came to its end.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) { }
};
