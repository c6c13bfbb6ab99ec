/*
 * A text element of a rich ad. It records each touch begin and end before Label handles it, and
 * when it first appears it adds its markup animation.
 */
#include "TavoLabelView.h"

#include "TavoFlexAdAnimations.h"
#include "platform/animation/Layer.h"
#include "platform/animation/Transaction.h"

TavoLabelView::TavoLabelView(const QRectF& frame)
    : Label(frame)
{
    setUserInteractionEnabled(true);
}

// With no name, or no font of that name, it uses the system font at the same size.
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
    // false marks a begin and true an end; recording comes before the Label call.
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
    // The markup's begin time counts from this first drawing.
    layer()->addAnimation(TavoFlexAdAnimations::animationStartingAt(m_animation, Transaction::animationBeginTime()));
}
