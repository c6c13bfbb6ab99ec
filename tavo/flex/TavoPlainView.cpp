/*
 * A plain rectangle element of a rich ad. It records each touch begin (false) and end (true) with
 * its touch recorder, passes the touch on to View, and adds its markup animation when it first
 * appears.
 */
#include "TavoPlainView.h"

#include "TavoFlexAdAnimations.h"
#include "platform/animation/Layer.h"
#include "platform/animation/Transaction.h"

TavoPlainView::TavoPlainView(const QRectF& frame)
    : View(frame)
{
    setUserInteractionEnabled(true);
}

void TavoPlainView::touchesBegan(const TouchSet& touches, const Event& event)
{
    m_touches.record(touches, false, *this);
    View::touchesBegan(touches, event);
}

void TavoPlainView::touchesEnded(const TouchSet& touches, const Event& event)
{
    m_touches.record(touches, true, *this);
    View::touchesEnded(touches, event);
}

void TavoPlainView::viewDidAppear()
{
    // The markup's begin time counts from this first drawing.
    layer()->addAnimation(TavoFlexAdAnimations::animationStartingAt(m_animation, Transaction::animationBeginTime()));
}
