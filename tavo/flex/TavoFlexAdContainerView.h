#pragma once

#include "TavoFlexAdViewProtocol.h"
#include "tavo/banner/TavoSingleAdView.h"

#include <QStringList>

#include <optional>

// The root view of a rich ad and its banner. It decides which touches count
// (inside the touchable area, and only once more than the initial ignore
// time has passed since its first drawing), records them, starts every
// element's animation at its first drawing (together, in one transaction,
// when useCATransaction), fires the ad's accounting pixel at each drawing,
// and on a tap sends the click with the interaction history of every tagged
// element: {"interactions": {tag: history, ...}}, its own under "container".
//
// Records are never dropped: each click reports everything since the ad was
// first shown. Main thread only.
class TavoFlexAdContainerView : public TavoSingleAdView, public TavoFlexAdViewProtocol {
    Q_OBJECT

public:
    static inline const QString containerTag = QStringLiteral("container");

    // Opaque, tag "container"; the touchable area is empty until set.
    explicit TavoFlexAdContainerView(const QRectF& frame = {});
    ~TavoFlexAdContainerView() override;

    float initialTouchIgnoreDuration() const { return m_initialTouchIgnoreDuration; }
    void setInitialTouchIgnoreDuration(float seconds) { m_initialTouchIgnoreDuration = seconds; }
    QRectF touchableArea() const { return m_touchableArea; }
    void setTouchableArea(const QRectF& area) { m_touchableArea = area; }
    // The Clock's time of the first drawing; nothing before it.
    std::optional<double> dateOfFirstRender() const { return m_dateOfFirstRender; }
    bool useCATransaction() const { return m_useCATransaction; }
    void setUseCATransaction(bool use) { m_useCATransaction = use; }

    // Seconds since the first drawing; 0 before it. The elements' time base.
    double timeIntervalSinceFirstRender() const;
    // Whether touch counts: inside the touchable area (left and top edges
    // in, right and bottom out) and later than the ignore time.
    bool touchIsInSelf(const Touch& touch) const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

    // Gathers the interaction history and reports the click to the controller.
    void click();
    // The click data: {"interactions": {tag: history, ...}}.
    JSONValue clickData() const;
    // viewDidAppear to view and its subtree, parents first.
    static void recursivelySendViewDidAppearToView(View& view);

    // TavoFlexAdViewProtocol.
    std::shared_ptr<const Animation> animation() const override { return m_animation; }
    void setAnimation(std::shared_ptr<const Animation> animation) override { m_animation = std::move(animation); }
    std::optional<QString> uiTag() const override { return m_uiTag; }
    void setUiTag(std::optional<QString> uiTag) override { m_uiTag = std::move(uiTag); }
    // {"touches": [records]}, nothing before the first counted touch.
    std::optional<JSONValue> userInteractionHistory() const override;
    void viewDidAppear() override;

protected:
    // Draws nothing: the first drawing starts the animations, every drawing
    // fires the accounting pixel.
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    void didFirstRender();
    static void recursivelyGatherUserInteractionHistoryFromView(View& view, QList<JSONValue::Member>& gathered);

    float m_initialTouchIgnoreDuration = 0;
    QRectF m_touchableArea;
    std::optional<double> m_dateOfFirstRender;
    bool m_useCATransaction = false;
    std::shared_ptr<const Animation> m_animation;
    std::optional<QString> m_uiTag;
    std::optional<QStringList> m_storedTouches;
};
