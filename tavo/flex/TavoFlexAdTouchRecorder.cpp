/*
 * Keeps one element's touch records. record takes a single touch from the set and stamps it with
 * the container's time since first render. TavoSingleAdView::recordTouch then appends the record
 * to a list created on first use. history wraps that list in a JSON object.
 */
#include "TavoFlexAdTouchRecorder.h"

#include "TavoFlexAdContainerView.h"
#include "platform/view/TouchSet.h"
#include "tavo/banner/TavoSingleAdView.h"

TavoFlexAdContainerView* TavoFlexAdTouchRecorder::containerView() const
{
    return m_containerView;
}

void TavoFlexAdTouchRecorder::setContainerView(TavoFlexAdContainerView* container)
{
    m_containerView = container;
}

void TavoFlexAdTouchRecorder::record(const TouchSet& touches, bool isTouchEnd, const View& element)
{
    const Touch* touch = touches.anyObject();
    // An empty set records nothing.
    if (!touch)
        return;
    // Because m_containerView is a QPointer, a destroyed container reads as null and the time
    // becomes 0.
    const double time = m_containerView ? m_containerView->timeIntervalSinceFirstRender() : 0;
    // The list is created only at the first touch, so history stays nothing until then.
    if (!m_storedTouches)
        m_storedTouches.emplace();
    TavoSingleAdView::recordTouch(*touch, isTouchEnd, element, time, *m_storedTouches);
}

std::optional<JSONValue> TavoFlexAdTouchRecorder::history() const
{
    if (!m_storedTouches)
        return std::nullopt;
    QList<JSONValue> records;
    for (const QString& record : *m_storedTouches)
        records.append(record);
    return JSONValue::object({{QStringLiteral("touches"), JSONValue::array(records)}});
}
