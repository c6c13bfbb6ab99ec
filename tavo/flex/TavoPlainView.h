#pragma once

#include "TavoFlexAdTouchRecorder.h"
#include "TavoFlexAdViewProtocol.h"
#include "platform/view/View.h"

// A plain rectangle of a rich ad (its background colour). It records the
// touches that reach it and passes them on up the responder chain.
class TavoPlainView : public View, public TavoFlexAdViewProtocol {
    Q_OBJECT

public:
    explicit TavoPlainView(const QRectF& frame = {});

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

    std::shared_ptr<const Animation> animation() const override { return m_animation; }
    void setAnimation(std::shared_ptr<const Animation> animation) override { m_animation = std::move(animation); }
    std::optional<QString> uiTag() const override { return m_uiTag; }
    void setUiTag(std::optional<QString> uiTag) override { m_uiTag = std::move(uiTag); }
    // {"touches": [records]}, nothing before the first touch.
    std::optional<JSONValue> userInteractionHistory() const override { return m_touches.history(); }
    void viewDidAppear() override;
    bool acceptsContainerView() const override { return true; }
    void setContainerView(TavoFlexAdContainerView* container) override { m_touches.setContainerView(container); }

private:
    std::shared_ptr<const Animation> m_animation;
    std::optional<QString> m_uiTag;
    TavoFlexAdTouchRecorder m_touches;
};
