/*
 * The content scrolls by moving the view's bounds origin, and moveContent makes every move and
 * reports it to the delegate. A touch on the view or its content starts tracking in trackStart.
 * Once it passes dragThreshold, dragTo follows it, and endDragging may then settle the content
 * through animateOffsetTo. Each animation step reschedules itself on the Clock until
 * settleDuration has passed, and finishAnimation then lands on the target and tells the delegate
 * which settle ended.
 */
#include "ScrollView.h"

#include "ScrollViewDelegate.h"
#include "Touch.h"
#include "TouchSet.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <cmath>

namespace {

// One step of the settling: about a display frame.
constexpr double frameInterval = 1.0 / 60;

// Non-finite values become 0 before they reach the clamps or the bounds.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0;
}

// Ease out: fast at first, slowing to rest.
double easeOut(double t)
{
    // For example, t of 0, 0.5 and 1 give 0, 0.75 and 1.
    return 1 - (1 - t) * (1 - t);
}

} // namespace

ScrollView::ScrollView(const QRectF& frame)
    : View(frame)
{
    // Clipping hides the content that lies outside the visible part.
    setClipsToBounds(true);
}

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(const QSizeF& size)
{
    m_contentSize = QSizeF(std::clamp(finiteOrZero(size.width()), 0.0, maximumContentExtent),
                           std::clamp(finiteOrZero(size.height()), 0.0, maximumContentExtent));
}

QPointF ScrollView::clampedOffset(const QPointF& offset) const
{
    // For example, content 960 wide in a 320-wide view allows offsets from 0 to 640, and content
    // narrower than the view allows only 0.
    const double maxX = std::max(0.0, m_contentSize.width() - bounds().width());
    const double maxY = std::max(0.0, m_contentSize.height() - bounds().height());
    return {std::clamp(finiteOrZero(offset.x()), 0.0, maxX), std::clamp(finiteOrZero(offset.y()), 0.0, maxY)};
}

void ScrollView::setContentOffset(const QPointF& offset, bool animated)
{
    const QPointF target(finiteOrZero(offset.x()), finiteOrZero(offset.y()));
    if (animated) {
        // An animated move uses the same settle as a deceleration but is flagged otherwise, so
        // finishing reports scrollViewDidEndScrollingAnimation.
        animateOffsetTo(target, false);
        return;
    }
    // Any running settle is cancelled, so that its next step cannot move the content away from the
    // new offset.
    m_animationStep.cancel();
    m_animating = false;
    moveContent(target);
}

void ScrollView::moveContent(const QPointF& offset)
{
    // An unchanged offset neither moves anything nor calls the delegate.
    if (offset == contentOffset())
        return;
    setBounds(QRectF(offset, bounds().size()));
    if (m_delegate)
        m_delegate->scrollViewDidScroll(*this);
}

// ---- Dragging ----

// The scroll view drags with the touches that began on it; touches of its
// content that reach it up the responder chain go on up (it follows those
// through contentTouchBegan and interceptsTouch).
void ScrollView::touchesBegan(const TouchSet& touches, const Event& event)
{
    const Touch* touch = touches.anyObject();
    // Touches that began elsewhere are passed on by View, up the chain.
    if (!touch || touch->view() != this) {
        View::touchesBegan(touches, event);
        return;
    }
    trackStart(*touch);
}

void ScrollView::touchesMoved(const TouchSet& touches, const Event& event)
{
    const Touch* touch = touches.anyObject();
    if (!touch || touch->view() != this) {
        View::touchesMoved(touches, event);
        return;
    }
    // Moves that come after the touch has ended, or without a tracked start, are ignored.
    if (!m_tracking)
        return;
    if (!m_dragging) {
        const QPointF moved = touch->locationInView(nullptr) - m_trackStartPoint;
        // The move is measured along either axis. With scrolling off, tracking stays on but the
        // touch never becomes a drag.
        if (!m_scrollEnabled || std::max(std::abs(moved.x()), std::abs(moved.y())) < dragThreshold)
            return;
        m_dragging = true;
    }
    dragTo(*touch);
}

void ScrollView::touchesEnded(const TouchSet& touches, const Event& event)
{
    const Touch* touch = touches.anyObject();
    if (!touch || touch->view() != this) {
        View::touchesEnded(touches, event);
        return;
    }
    // Tracking ends in every case, but only a real drag settles.
    m_tracking = false;
    if (m_dragging)
        endDragging();
}

void ScrollView::touchesCancelled(const TouchSet& touches, const Event& event)
{
    const Touch* touch = touches.anyObject();
    if (!touch || touch->view() != this) {
        View::touchesCancelled(touches, event);
        return;
    }
    m_tracking = false;
    if (m_dragging)
        endDragging();
}

void ScrollView::trackStart(const Touch& touch)
{
    // A finger on moving content stops it where it is.
    if (m_animating) {
        m_animationStep.cancel();
        m_animating = false;
        m_decelerating = false;
    }
    m_tracking = true;
    m_dragging = false;
    // This uses the locationInView(nullptr) coordinates rather than the view's own, whose origin
    // shifts as the content moves.
    m_trackStartPoint = touch.locationInView(nullptr);
    m_trackStartOffset = contentOffset();
    // Paging ignores the direction until the finger has moved sideways.
    m_lastDirection = 0;
}

bool ScrollView::interceptsTouch(const Touch& touch)
{
    // Only a content touch that is still being tracked, not yet dragging, on a scroll view that
    // may scroll and take touches, can be taken over.
    if (!m_tracking || m_dragging || !m_scrollEnabled || !m_canCancelContentTouches)
        return false;
    const QPointF moved = touch.locationInView(nullptr) - m_trackStartPoint;
    const bool canScrollX = m_contentSize.width() > bounds().width();
    const bool canScrollY = m_contentSize.height() > bounds().height();
    // Unlike touchesMoved, this counts a move only along an axis the content can scroll. For
    // example, content no wider than the view never intercepts a horizontal swipe.
    const bool acrossX = canScrollX && std::abs(moved.x()) >= dragThreshold;
    const bool acrossY = canScrollY && std::abs(moved.y()) >= dragThreshold;
    if (!acrossX && !acrossY)
        return false;
    m_dragging = true;
    dragTo(touch);
    return true;
}

ScrollView* ScrollView::enclosingScrollView(const View& view)
{
    for (View* above = view.superview(); above; above = above->superview()) {
        // This walks up the superviews, skipping view itself, to the first one that is a
        // ScrollView.
        if (auto* scroller = qobject_cast<ScrollView*>(above))
            return scroller;
    }
    return nullptr;
}

void ScrollView::dragTo(const Touch& touch)
{
    const QPointF moved = touch.locationInView(nullptr) - m_trackStartPoint;
    // Only horizontal steps set the direction, because paging is horizontal only, and a zero step
    // keeps the last direction.
    const double step = touch.locationInView(nullptr).x() - touch.previousLocationInView(nullptr).x();
    if (step != 0)
        m_lastDirection = step < 0 ? 1 : -1; // content moves against the finger
    // The content moves opposite to the finger. For example, a start offset of 320 and a finger
    // move of -50 give 370, before clamping.
    moveContent(clampedOffset(m_trackStartOffset - moved));
}

void ScrollView::endDragging()
{
    m_dragging = false;
    // Without paging the content stays where the finger left it, so willDecelerate is false and no
    // settle starts.
    const QPointF target = m_pagingEnabled ? pagedTarget() : contentOffset();
    const bool willDecelerate = target != contentOffset();
    if (m_delegate)
        m_delegate->scrollViewDidEndDragging(*this, willDecelerate);
    if (willDecelerate)
        animateOffsetTo(target, true);
}

// The page the content settles on: the next one in the direction of the
// last move once it shows, else the nearest.
QPointF ScrollView::pagedTarget() const
{
    const QSizeF page = bounds().size();
    if (page.width() <= 0)
        return contentOffset();
    // For example, with a 320-wide page, an offset of 400 is position 1.25, which rounds to page
    // 1.
    const double position = contentOffset().x() / page.width();
    double index = std::round(position);
    // The next page is chosen only when the content has moved past the start in the last
    // direction. For example, from 0, with the finger last moving left, 1.25 rounds up to 2,
    // giving 640.
    if (m_lastDirection > 0 && position > m_trackStartOffset.x() / page.width())
        index = std::ceil(position);
    else if (m_lastDirection < 0 && position < m_trackStartOffset.x() / page.width())
        index = std::floor(position);
    // The vertical offset is kept, and the result is clamped to the content.
    return clampedOffset(QPointF(index * page.width(), contentOffset().y()));
}

// ---- Settling on the clock ----

void ScrollView::animateOffsetTo(const QPointF& target, bool isDeceleration)
{
    // A new settle always starts from wherever the content is now and replaces any settle already
    // running.
    m_animationFrom = contentOffset();
    m_animationTo = target;
    m_animationStart = Clock::current().now();
    m_animationIsDeceleration = isDeceleration;
    m_animating = true;
    m_decelerating = isDeceleration;
    // The first step runs one frame later, and assigning the task replaces any step that was
    // pending.
    m_animationStep = Clock::current().schedule(frameInterval, [this] { stepAnimation(); });
}

void ScrollView::stepAnimation()
{
    // This is the fraction of settleDuration that has passed, and !(t < 1) also ends the settle on
    // a NaN.
    const double t = (Clock::current().now() - m_animationStart) / settleDuration;
    if (!(t < 1)) {
        finishAnimation();
        return;
    }
    // A negative t, when now reads before the start, counts as 0.
    const double f = easeOut(std::max(0.0, t));
    // For example, from 0 to 320 at t = 0.5, the offset is 0.75 * 320 = 240.
    moveContent(m_animationFrom + f * (m_animationTo - m_animationFrom));
    m_animationStep = Clock::current().schedule(frameInterval, [this] { stepAnimation(); });
}

void ScrollView::finishAnimation()
{
    m_animating = false;
    // The settle always ends exactly on the target, and during this last move isDecelerating is
    // still true for scrollViewDidScroll.
    moveContent(m_animationTo);
    m_decelerating = false;
    if (!m_delegate)
        return;
    // A settle after a drag ends in scrollViewDidEndDecelerating, and an animated setContentOffset
    // ends in scrollViewDidEndScrollingAnimation.
    if (m_animationIsDeceleration)
        m_delegate->scrollViewDidEndDecelerating(*this);
    else
        m_delegate->scrollViewDidEndScrollingAnimation(*this);
}
