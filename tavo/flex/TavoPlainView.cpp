#include "TavoPlainView.h"

#include "platform/animation/Layer.h"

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
    layer()->addAnimation(m_animation);
}
