#pragma once

#include "View.h"
#include "platform/core/ClockTask.h"

#include <QPointF>
#include <QSizeF>

class ScrollViewDelegate;
class Touch;

// A view that shows a part of larger content: its bounds' origin is the
// content offset, so subviews laid out in content coordinates move as it
// scrolls. A finger dragged over it (or over its content: see
// interceptsTouch) moves the content within the content size; with paging
// the content settles on a whole multiple of the view's size when the finger
// lifts. Settling and animated offsets run on the Clock.
//
// Content sizes and offsets that are not numbers count as 0; sizes are
// clamped to 0...maximumContentExtent. The delegate is not owned.
class ScrollView : public View {
    Q_OBJECT

public:
    static constexpr double maximumContentExtent = 1e6;
    // How far a finger moves before the content follows it.
    static constexpr double dragThreshold = 10;
    // How long settling and animated offsets take.
    static constexpr double settleDuration = 0.3;

    explicit ScrollView(const QRectF& frame = {});
    ~ScrollView() override;

    ScrollViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF& size);
    QPointF contentOffset() const { return bounds().topLeft(); }
    // Moves the content at once, or over settleDuration when animated
    // (ending in scrollViewDidEndScrollingAnimation). Tells the delegate.
    void setContentOffset(const QPointF& offset, bool animated = false);

    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    // Kept for the look: this platform draws no scroll indicators.
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontalIndicator = shows; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVerticalIndicator = shows; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool scrolls) { m_scrollsToTop = scrolls; }
    // Whether a drag that starts on content takes the touch from it (the
    // content gets touchesCancelled); off, content keeps its touches.
    bool canCancelContentTouches() const { return m_canCancelContentTouches; }
    void setCanCancelContentTouches(bool cancels) { m_canCancelContentTouches = cancels; }
    // Kept for the look: content gets its touches at once, and loses them
    // to a drag (above).
    bool delaysContentTouches() const { return m_delaysContentTouches; }
    void setDelaysContentTouches(bool delays) { m_delaysContentTouches = delays; }

    // The finger is moving the content / the content moves on by itself.
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }

    // The offset the content may take: within 0...contentSize - bounds size.
    QPointF clampedOffset(const QPointF& offset) const;

    // Drags on the scroll view itself.
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

    // A touch began on content inside this scroll view: it may become a drag.
    void contentTouchBegan(const Touch& touch) { trackStart(touch); }
    // A touch that began on content inside this scroll view has moved: when
    // it has gone past the drag threshold and the content can scroll that
    // way, the scroll view takes the touch over (returns true) and follows
    // it from now on. The application asks this before delivering a move.
    bool interceptsTouch(const Touch& touch);
    // The nearest scroll view that view lies in (not view itself), or nullptr.
    static ScrollView* enclosingScrollView(const View& view);

private:
    void trackStart(const Touch& touch);
    void dragTo(const Touch& touch);
    void endDragging();
    void animateOffsetTo(const QPointF& target, bool isDeceleration);
    void stepAnimation();
    void finishAnimation();
    QPointF pagedTarget() const;
    void moveContent(const QPointF& offset);

    ScrollViewDelegate* m_delegate = nullptr;
    QSizeF m_contentSize;
    bool m_pagingEnabled = false;
    bool m_scrollEnabled = true;
    bool m_showsHorizontalIndicator = true;
    bool m_showsVerticalIndicator = true;
    bool m_scrollsToTop = true;
    bool m_canCancelContentTouches = true;
    bool m_delaysContentTouches = true;
    bool m_dragging = false;
    bool m_decelerating = false;
    // The drag: where the finger went down, the offset then, and the last
    // horizontal direction it moved in.
    bool m_tracking = false;
    QPointF m_trackStartPoint;
    QPointF m_trackStartOffset;
    double m_lastDirection = 0;
    // The settling: from where to where, over which times.
    QPointF m_animationFrom;
    QPointF m_animationTo;
    double m_animationStart = 0;
    bool m_animationIsDeceleration = false;
    bool m_animating = false;
    ClockTask m_animationStep;
};
