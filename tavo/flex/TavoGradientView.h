#pragma once

#include "TavoFlexAdViewProtocol.h"
#include "platform/graphics/Color.h"
#include "platform/view/View.h"

// A vertical gradient element of a rich ad, over white: the base colour at
// initialAlpha at the top, turning into the plain base colour at endPointY
// (a fraction of the height) and staying so below. It records nothing.
//
// initialAlpha is clamped to 0...1 and endPointY to 0...maximumEndPointY;
// a value that is not a number counts as 1 (alpha) or 0 (end point). An end
// point at the top gives the plain base colour over the whole height.
class TavoGradientView : public View, public TavoFlexAdViewProtocol {
    Q_OBJECT

public:
    static constexpr float maximumEndPointY = 100;

    // Opaque.
    TavoGradientView(const QRectF& frame, const Color& baseColor, float initialAlpha, float endPointY);

    Color baseGradientColor() const { return m_baseGradientColor; }
    float initialAlpha() const { return m_initialAlpha; }
    float endPointY() const { return m_endPointY; }

    std::shared_ptr<const Animation> animation() const override { return m_animation; }
    void setAnimation(std::shared_ptr<const Animation> animation) override { m_animation = std::move(animation); }
    std::optional<QString> uiTag() const override { return m_uiTag; }
    void setUiTag(std::optional<QString> uiTag) override { m_uiTag = std::move(uiTag); }
    // Always nothing: a gradient never appears in the click data.
    std::optional<JSONValue> userInteractionHistory() const override { return std::nullopt; }
    void viewDidAppear() override;

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    Color m_baseGradientColor;
    float m_initialAlpha;
    float m_endPointY;
    std::shared_ptr<const Animation> m_animation;
    std::optional<QString> m_uiTag;
};
