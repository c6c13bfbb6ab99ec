/*
 * Builds a paging element from three parts: a horizontally paging ScrollView it owns as a subview,
 * a TavoTouchForwardingView laid across the whole content, and a PageControl above the scroll
 * view. setNumberOfPages must run before addContentSubview, because content goes onto the
 * forwarding view it creates; calling it again replaces that view and the control. The scroll
 * callbacks keep the control's current page in step with the offset and append a "PAGE,SECONDS"
 * string at each change, which userInteractionHistory hands back as a JSON array.
 */
#include "TavoPagingScrollView.h"

#include "TavoFlexAdContainerView.h"
#include "TavoTouchForwardingView.h"
#include "TavoFlexAdAnimations.h"
#include "platform/animation/Layer.h"
#include "platform/animation/Transaction.h"
#include "platform/graphics/Transform3D.h"
#include "platform/view/PageControl.h"
#include "platform/view/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace {

const QString defaultTag = QStringLiteral("scroll");

} // namespace

// Clamped to 255 so it names a page that setNumberOfPages can create.
TavoPagingScrollView::TavoPagingScrollView(const QRectF& frame, unsigned initialPage)
    : View(frame)
    , m_initialPage(std::min(initialPage, maximumNumberOfPages - 1))
    , m_uiTag(defaultTag)
{
    // The scroll view fills this view's bounds, so one page is exactly this view's width and
    // height.
    auto scrollView = std::make_unique<ScrollView>(bounds());
    scrollView->setDelegate(this);
    scrollView->setPagingEnabled(true);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setScrollsToTop(false);
    scrollView->setCanCancelContentTouches(true);
    scrollView->setDelaysContentTouches(true);
    m_scrollView = addSubview(std::move(scrollView));
}

void TavoPagingScrollView::setNumberOfPages(unsigned pages, Responder* touchDelegate)
{
    pages = std::min(pages, maximumNumberOfPages);
    const QSizeF page = m_scrollView->bounds().size();
    // Example: 3 pages in a 300 by 250 view give a 900 by 250 content size; the count is clamped
    // to 256 first.
    m_scrollView->setContentSize(QSizeF(pages * page.width(), page.height()));
    const QSizeF content = m_scrollView->contentSize();

    // The old forwarding view, with all content added to it, is destroyed as this statement ends,
    // so content must be added again after each call.
    if (m_touchForwardingView)
        std::unique_ptr<View> gone = m_touchForwardingView->removeFromSuperview();
    m_touchForwardingView = new TavoTouchForwardingView(QRectF(QPointF(), content), touchDelegate);
    // Index 0 puts the content beneath anything else inside the scroll view.
    m_scrollView->insertSubview(m_touchForwardingView, 0);

    if (m_pageControl)
        std::unique_ptr<View> gone = m_pageControl->removeFromSuperview();
    const double width = PageControl::sizeForNumberOfPages(int(pages)).width();
    auto pageControl = std::make_unique<PageControl>(
        QRectF((bounds().width() - width) / 2, bounds().height() - 12, width, 12));
    pageControl->setHidesForSinglePage(true);
    pageControl->setNumberOfPages(int(pages));
    pageControl->setCurrentPage(int(m_initialPage));
    pageControl->setAlpha(pageControlAlpha);
    pageControl->layer()->setTransform(Transform3D::scale(0.7, 0.7, 1.0));
    // Touches pass through the control to what lies beneath it.
    pageControl->setUserInteractionEnabled(false);
    m_pageControl = addSubview(std::move(pageControl));
}

void TavoPagingScrollView::addContentSubview(std::unique_ptr<View> view, unsigned page)
{
    // Before setNumberOfPages there is nowhere to put the view, and it is dropped.
    if (!view || !m_touchForwardingView)
        return;
    // Example: a view at x 10 placed on page 2 of a 300-wide scroll view ends up at x 610.
    view->setFrame(view->frame().translated(double(page) * m_scrollView->bounds().width(), 0));
    m_touchForwardingView->addSubview(std::move(view));
}

void TavoPagingScrollView::fadePageControl(double seconds)
{
    if (!m_pageControl)
        return;
    View::beginAnimations(fadeAnimationID);
    View::setAnimationDuration(seconds);
    View::setAnimationCurve(View::AnimationCurve::EaseIn);
    // Starts from the alpha the control has now, so a fade called while it is bright dims it from
    // there.
    View::setAnimationBeginsFromCurrentState(true);
    m_pageControl->setAlpha(pageControlAlpha);
    View::commitAnimations();
}

void TavoPagingScrollView::recordScrollToNewPage(unsigned page)
{
    m_storedScrolls.append(QString::asprintf("%i,%f", int(page), timeSinceFirstRender()));
}

double TavoPagingScrollView::timeSinceFirstRender() const
{
    auto* container = qobject_cast<TavoFlexAdContainerView*>(m_containerView.data());
    // Without a container of that class the recorded time is 0.
    return container ? container->timeIntervalSinceFirstRender() : 0;
}

void TavoPagingScrollView::setContainerView(TavoFlexAdContainerView* container)
{
    m_containerView = container;
}

// ---- Scrolling ----

void TavoPagingScrollView::scrollViewDidScroll(ScrollView& scrollView)
{
    const double width = scrollView.bounds().width();
    if (width > 0 && m_pageControl) {
        // The page changes once the content has moved half a page.
        const double x = scrollView.contentOffset().x();
        // Example with width 300: offsets 0 to 149 give page 0, 150 to 449 give page 1, and a
        // bounce to -200 gives -1.
        const int page = int(std::floor((x - 0.5 * width) / width)) + 1;
        if (page != m_pageControl->currentPage()) {
            // The record never holds a page below 0.
            recordScrollToNewPage(unsigned(std::max(0, page)));
            m_pageControl->setCurrentPage(page);
        }
    }
    // The control stays bright while the pages move other than by deceleration; the two end
    // callbacks fade it back to 0.35.
    if (!scrollView.isDecelerating() && m_pageControl)
        m_pageControl->setAlpha(1.0);
}

void TavoPagingScrollView::scrollViewDidEndDragging(ScrollView&, bool)
{
    fadePageControl(1.0);
}

void TavoPagingScrollView::scrollViewDidEndScrollingAnimation(ScrollView&)
{
    fadePageControl(1.0);
}

// ---- Protocol ----

std::optional<JSONValue> TavoPagingScrollView::userInteractionHistory() const
{
    QList<JSONValue> records;
    for (const QString& record : m_storedScrolls)
        records.append(record);
    return JSONValue::array(records);
}

void TavoPagingScrollView::viewDidAppear()
{
    // Jumps to the initial page without animating.
    m_scrollView->setContentOffset(QPointF(double(m_initialPage) * bounds().width(), 0), false);
    if (m_pageControl) {
        // Set bright first, so the fade that follows visibly dims it over one second.
        m_pageControl->setAlpha(1.0);
        fadePageControl(1.0);
    }
    // The markup's begin time counts from this first drawing.
    layer()->addAnimation(TavoFlexAdAnimations::animationStartingAt(m_animation, Transaction::animationBeginTime()));
}
