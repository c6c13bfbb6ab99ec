/*
 * The root view of a rich ad at run time. Its first drawing records the render time and starts
 * every element's animation through a recursive viewDidAppear pass, and each drawing fires the
 * shown ad's accounting pixel. The touch handlers filter touches with touchIsInSelf, record the
 * begin and end of each counted tap in m_storedTouches, and on a counted release gather every
 * tagged element's history into the click data sent to the controller. The first render time is
 * the time base for the touch records and for the ignore window.
 */
#include "TavoFlexAdContainerView.h"

#include "TavoFlexAdAnimations.h"
#include "platform/animation/Layer.h"
#include "platform/animation/Transaction.h"
#include "platform/core/Clock.h"
#include "platform/view/Touch.h"
#include "platform/view/TouchSet.h"
#include "tavo/ads/TavoAd.h"
#include "tavo/banner/TavoBannerDelegate.h"

TavoFlexAdContainerView::TavoFlexAdContainerView(const QRectF& frame)
    : TavoSingleAdView(frame)
    , m_uiTag(containerTag)
{
    setOpaque(true);
}

TavoFlexAdContainerView::~TavoFlexAdContainerView() = default;

double TavoFlexAdContainerView::timeIntervalSinceFirstRender() const
{
    // Before the first drawing this is 0, which never exceeds the ignore duration, so no touch
    // counts until the ad has been drawn.
    return m_dateOfFirstRender ? Clock::current().now() - *m_dateOfFirstRender : 0;
}

// ---- Drawing ----

void TavoFlexAdContainerView::drawRect(QPainter&, const QRectF&)
{
    // Only the first drawing sets the date, so later redraws do not start the animations again.
    if (!m_dateOfFirstRender)
        didFirstRender();
    if (const std::shared_ptr<TavoAd>& shown = ad())
        shown->loadAccountingPixel();
}

void TavoFlexAdContainerView::didFirstRender()
{
    m_dateOfFirstRender = Clock::current().now();
    // In one transaction every element's animation begins at the same time.
    if (m_useCATransaction)
        Transaction::begin();
    // Inside the transaction, when enabled, every element's added animation shares one
    // animationBeginTime.
    recursivelySendViewDidAppearToView(*this);
    if (m_useCATransaction)
        Transaction::commit();
}

void TavoFlexAdContainerView::recursivelySendViewDidAppearToView(View& view)
{
    // Views that are not flex elements get no call, but their subviews are still visited.
    if (auto* element = dynamic_cast<TavoFlexAdViewProtocol*>(&view))
        element->viewDidAppear();
    // A copy: an element may change its subviews as it appears.
    const std::vector<View*> subviews = view.subviews();
    for (View* subview : subviews)
        recursivelySendViewDidAppearToView(*subview);
}

// Reached through the recursive pass, on the container before any of its subviews.
void TavoFlexAdContainerView::viewDidAppear()
{
    // The markup's begin time counts from this first drawing.
    layer()->addAnimation(TavoFlexAdAnimations::animationStartingAt(m_animation, Transaction::animationBeginTime()));
}

// ---- Touches ----

bool TavoFlexAdContainerView::touchIsInSelf(const Touch& touch) const
{
    const QPointF point = touch.locationInView(this);
    const QRectF& area = m_touchableArea;
    // Half-open: with an area of (0, 0, 320, 50), a touch at x 0 is inside and one at x 320 is
    // outside.
    const bool inside = point.x() >= area.left() && point.x() < area.right() && point.y() >= area.top()
        && point.y() < area.bottom();
    // Strictly greater, so with an ignore time of 0.5 a touch exactly 0.5 seconds after the first
    // drawing is still ignored.
    return inside && timeIntervalSinceFirstRender() > double(m_initialTouchIgnoreDuration);
}

void TavoFlexAdContainerView::touchesBegan(const TouchSet& touches, const Event&)
{
    // Only one touch of the set is looked at, whichever anyObject gives.
    const Touch* touch = touches.anyObject();
    if (!touch || !touchIsInSelf(*touch))
        return;
    setTouched(true);
    // Created on the first counted touch, so the history stays nothing until then.
    if (!m_storedTouches)
        m_storedTouches.emplace();
    recordTouch(*touch, false, *this, timeIntervalSinceFirstRender(), *m_storedTouches);
}

void TavoFlexAdContainerView::touchesMoved(const TouchSet& touches, const Event&)
{
    // A move outside the area or within the ignore time clears the highlight but records nothing.
    if (const Touch* touch = touches.anyObject())
        setTouched(touchIsInSelf(*touch));
}

void TavoFlexAdContainerView::touchesEnded(const TouchSet& touches, const Event&)
{
    // Cleared before the checks, so a release that does not count still ends the highlight.
    setTouched(false);
    const Touch* touch = touches.anyObject();
    if (!touch || !touchIsInSelf(*touch))
        return;
    if (!m_storedTouches)
        m_storedTouches.emplace();
    recordTouch(*touch, true, *this, timeIntervalSinceFirstRender(), *m_storedTouches);
    // A click needs only the release to count; the matching begin may have been ignored.
    click();
}

void TavoFlexAdContainerView::touchesCancelled(const TouchSet&, const Event&)
{
    setTouched(false);
}

std::optional<JSONValue> TavoFlexAdContainerView::userInteractionHistory() const
{
    if (!m_storedTouches)
        return std::nullopt;
    QList<JSONValue> records;
    for (const QString& record : *m_storedTouches)
        records.append(record);
    return JSONValue::object({{QStringLiteral("touches"), JSONValue::array(records)}});
}

// ---- Click ----

JSONValue TavoFlexAdContainerView::clickData() const
{
    QList<JSONValue::Member> gathered;
    // The walk takes non-const views, hence the cast; nothing is changed on them.
    recursivelyGatherUserInteractionHistoryFromView(const_cast<TavoFlexAdContainerView&>(*this), gathered);
    return JSONValue::object({{QStringLiteral("interactions"), JSONValue::object(gathered)}});
}

void TavoFlexAdContainerView::recursivelyGatherUserInteractionHistoryFromView(View& view,
                                                                             QList<JSONValue::Member>& gathered)
{
    if (const auto* element = dynamic_cast<const TavoFlexAdViewProtocol*>(&view)) {
        const std::optional<QString> tag = element->uiTag();
        // Untagged elements add nothing, even when they recorded touches.
        std::optional<JSONValue> history = tag ? element->userInteractionHistory() : std::nullopt;
        if (history) {
            // A later element with the same tag replaces the earlier entry.
            const auto same = std::find_if(gathered.begin(), gathered.end(),
                                           [&](const JSONValue::Member& member) { return member.first == *tag; });
            // The container is visited first, so a subview tagged "container" replaces the
            // container's own history.
            if (same != gathered.end())
                same->second = std::move(*history);
            else
                gathered.append({*tag, std::move(*history)});
        }
    }
    for (View* subview : view.subviews())
        recursivelyGatherUserInteractionHistoryFromView(*subview, gathered);
}

void TavoFlexAdContainerView::click()
{
    const JSONValue data = clickData();
    // With no controller the click data is built and dropped.
    if (const std::shared_ptr<TavoBannerDelegate> delegate = controller())
        delegate->click(*this, data);
}
