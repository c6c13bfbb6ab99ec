#include "TavoLabelView.h"

#include "platform/animation/Layer.h"

TavoLabelView::TavoLabelView(const QRectF& frame)
    : Label(frame)
{
    setUserInteractionEnabled(true);
}

Font TavoLabelView::fontNamed(const std::optional<QString>& name, double size)
{
    if (name) {
        if (std::optional<Font> font = Font::fontWithName(*name, size))
            return *font;
    }
    return Font::systemFontOfSize(size);
}

void TavoLabelView::touchesBegan(const TouchSet& touches, const Event& event)
{
    m_touches.record(touches, false, *this);
    Label::touchesBegan(touches, event);
}

void TavoLabelView::touchesEnded(const TouchSet& touches, const Event& event)
{
    m_touches.record(touches, true, *this);
    Label::touchesEnded(touches, event);
}

void TavoLabelView::viewDidAppear()
{
    layer()->addAnimation(m_animation);
}
