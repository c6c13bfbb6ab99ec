/*
 * A clear view that sends each of the four touch phases straight to its delegate and never to
 * View's own handlers. With no delegate, a touch that reaches it stops here. The pages' content
 * lies on this view so that their touches reach the ad's container.
 */
#include "TavoTouchForwardingView.h"

TavoTouchForwardingView::TavoTouchForwardingView(const QRectF& frame, Responder* delegate)
    : View(frame)
    , m_delegate(delegate)
{
    setBackgroundColor(Color::clearColor());
}

void TavoTouchForwardingView::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (m_delegate)
        m_delegate->touchesBegan(touches, event);
}

void TavoTouchForwardingView::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (m_delegate)
        m_delegate->touchesMoved(touches, event);
}

void TavoTouchForwardingView::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (m_delegate)
        m_delegate->touchesEnded(touches, event);
}

void TavoTouchForwardingView::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (m_delegate)
        m_delegate->touchesCancelled(touches, event);
}
