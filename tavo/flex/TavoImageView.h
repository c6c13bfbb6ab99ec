#pragma once

#include "TavoFlexAdTouchRecorder.h"
#include "TavoFlexAdViewProtocol.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/view/View.h"

class Path;

// An image element of a rich ad: the image over its whole bounds, or, when
// bevelled, inside a rounded frame of width bevelWidth whose left and top
// sides are drawn in the dark colour and right and bottom sides in the light
// one, the two meeting at bevelCornerMeetingPoint (0 to 1) of the way round
// the top-right and bottom-left corners. It records the touches that reach
// it and passes them on up the responder chain.
//
// Bevel width and radius are clamped to the room the bounds leave (0 to half
// the shorter side) and to maximumBevelSize, the meeting point to 0...1;
// values that are not numbers count as 0.
class TavoImageView : public View, public TavoFlexAdViewProtocol {
    Q_OBJECT

public:
    static constexpr double maximumBevelSize = 1000;

    // Clear background, takes touches, not bevelled.
    explicit TavoImageView(const QRectF& frame = {});

    Image image() const { return m_image; }
    void setImage(const Image& image);
    bool isBeveled() const { return m_beveled; }
    void setBeveled(bool beveled);
    float bevelRadius() const { return m_bevelRadius; }
    void setBevelRadius(float radius);
    float bevelWidth() const { return m_bevelWidth; }
    void setBevelWidth(float width);
    float bevelCornerMeetingPoint() const { return m_bevelCornerMeetingPoint; }
    void setBevelCornerMeetingPoint(float fraction);
    Color bevelDarkColor() const { return m_bevelDarkColor; }
    void setBevelDarkColor(const Color& color);
    Color bevelLightColor() const { return m_bevelLightColor; }
    void setBevelLightColor(const Color& color);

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

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    void drawBeveled(QPainter& painter) const;
    void strokeBevel(QPainter& painter) const;
    // The bevel sizes as drawn: clamped to what the bounds leave room for.
    double drawnBevelWidth() const;
    double drawnBevelRadius() const;

    Image m_image;
    std::shared_ptr<const Animation> m_animation;
    bool m_beveled = false;
    float m_bevelRadius = 0;
    float m_bevelWidth = 0;
    float m_bevelCornerMeetingPoint = 0;
    Color m_bevelDarkColor;
    Color m_bevelLightColor;
    std::optional<QString> m_uiTag;
    TavoFlexAdTouchRecorder m_touches;
};
