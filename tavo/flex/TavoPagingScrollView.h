#pragma once

#include "TavoFlexAdViewProtocol.h"
#include "TavoTouchForwardingView.h"
#include "platform/view/PageControl.h"
#include "platform/view/ScrollView.h"
#include "platform/view/ScrollViewDelegate.h"
#include "platform/view/View.h"

#include <QPointer>
#include <QStringList>

// The pages element of a rich ad: pages side by side in a horizontally
// paging scroll view, with a page control near the bottom that shows
// faintly (alpha 0.35) and brightens while the pages move. Each change of
// the current page (once the content has moved half a page) is recorded as
// "PAGE,SECONDS" (seconds since the container was first drawn).
//
// The page content lies on a touch forwarding view that hands its touches
// to the touch delegate (the container). At most maximumNumberOfPages pages;
// the initial page is below that.
class TavoPagingScrollView : public View, public TavoFlexAdViewProtocol, public ScrollViewDelegate {
    Q_OBJECT

public:
    static constexpr unsigned maximumNumberOfPages = 256;
    static constexpr double pageControlAlpha = 0.35;
    static inline const QString fadeAnimationID = QStringLiteral("fadePageControl");

    // Tag "scroll"; no pages yet.
    TavoPagingScrollView(const QRectF& frame, unsigned initialPage);

    // Sizes the content for pages (at most maximumNumberOfPages) and makes a
    // fresh touch forwarding view and page control.
    void setNumberOfPages(unsigned pages, Responder* touchDelegate);
    // Adds view to the content, moved right by page widths.
    void addContentSubview(std::unique_ptr<View> view, unsigned page);
    // Fades the page control to 0.35 over seconds, easing in.
    void fadePageControl(double seconds);
    // Appends "PAGE,SECONDS".
    void recordScrollToNewPage(unsigned page);

    ScrollView* scrollView() const { return m_scrollView; }
    PageControl* pageControl() const { return m_pageControl; }
    TavoTouchForwardingView* touchForwardingView() const { return m_touchForwardingView; }
    unsigned initialPage() const { return m_initialPage; }
    const QStringList& storedScrolls() const { return m_storedScrolls; }

    // ScrollViewDelegate.
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) override;

    // TavoFlexAdViewProtocol.
    std::shared_ptr<const Animation> animation() const override { return m_animation; }
    void setAnimation(std::shared_ptr<const Animation> animation) override { m_animation = std::move(animation); }
    std::optional<QString> uiTag() const override { return m_uiTag; }
    void setUiTag(std::optional<QString> uiTag) override { m_uiTag = std::move(uiTag); }
    // The scroll records, an array (empty before the first change).
    std::optional<JSONValue> userInteractionHistory() const override;
    // Shows the initial page, brightens and fades the page control, starts
    // the animation.
    void viewDidAppear() override;
    bool acceptsContainerView() const override { return true; }
    void setContainerView(TavoFlexAdContainerView* container) override;

private:
    double timeSinceFirstRender() const;

    QPointer<ScrollView> m_scrollView;
    QPointer<PageControl> m_pageControl;
    unsigned m_initialPage;
    std::shared_ptr<const Animation> m_animation;
    std::optional<QString> m_uiTag;
    QPointer<TavoTouchForwardingView> m_touchForwardingView;
    QStringList m_storedScrolls;
    QPointer<View> m_containerView;
};
