#pragma once

#include "platform/view/ActivityIndicatorView.h"
#include "platform/view/View.h"

#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class KeyframeAnimation;
class TavoAd;
class TavoBannerDelegate;
class Timer;
class Touch;

// The base of every banner view inside the ad view: it holds the ad and the
// controller, and gives every banner the same behaviour around a click. A
// click pulses the click-animation view (blows it up, then shrinks it to
// nothing), shows a spinner in its place 0.3 s after the pulse, and restores
// the banner 0.3 s after the click has been answered, never before the
// spinner is up. While the click runs the banner takes no touches. While a
// finger is down a translucent highlight covers it.
//
// Ownership: the ad is shared; the controller, to which taps are reported,
// is not owned (a weak reference). The click-animation view and the spinner are subviews, owned
// by their superview. The spinner timers hold the view only weakly: a view
// that goes cancels them. Main thread only.
class TavoSingleAdView : public View {
    Q_OBJECT

public:
    static inline const QString pulseAnimationKey = QStringLiteral("TavoPulseAnimation");
    static constexpr double pulseDuration = 0.5;
    // The wait before the spinner appears and before the banner is restored.
    static constexpr double spinnerDelay = 0.3;

    // Opaque.
    explicit TavoSingleAdView(const QRectF& frame = {});
    ~TavoSingleAdView() override;

    const std::shared_ptr<TavoAd>& ad() const { return m_ad; }
    virtual void setAd(std::shared_ptr<TavoAd> ad);
    std::shared_ptr<TavoBannerDelegate> controller() const { return m_controller.lock(); }
    void setController(const std::weak_ptr<TavoBannerDelegate>& controller) { m_controller = controller; }
    View* clickAnimationView() const { return m_clickAnimationView; }
    void setClickAnimationView(View* view) { m_clickAnimationView = view; }
    ActivityIndicatorView* spinner() const { return m_spinner; }

    // The tap has become a click: touches off, and the pulse when there is a
    // click-animation view.
    void animateForClick();
    // The click was answered or failed: restore 0.3 s from now, or once the
    // spinner is up when the pulse still runs.
    void restoreAdAfterClickAnimation();

    // Blows the layer up to 1.4 times its size in 0.2 s, then shrinks it to
    // nothing by 0.5 s, where it stays until the animation is removed.
    static std::shared_ptr<KeyframeAnimation> pulseAnimationWithDelegate(
        std::function<void(bool finished)> didStop);

    // Appends "PHASE,X,Y,TIME" for touch to history: phase 1 when it ended,
    // else 0; the position in view's coordinates, rounded; seconds as given,
    // with six decimals.
    static void recordTouch(const Touch& touch, bool isTouchEnd, const View& inView, double atTime,
                            QStringList& history);

    // Shows or hides the highlight (white 0.5 at alpha 0.5 over the banner).
    void setTouched(bool touched);
    bool isTouched() const { return m_touched; }

    // The click's state, for tests.
    bool isAnimatingForClick() const { return m_animatingForClick; }
    bool isRemoveSpinnerRequested() const { return m_removeSpinnerRequested; }

protected:
    void animationDidStop(bool finished);
    void addSpinner(Timer& timer, const QPointF& centre);
    void stopAnimationAndRestore(Timer* timer);

private:
    void scheduleRestore();
    static void invalidate(std::shared_ptr<Timer>& timer);

    std::shared_ptr<TavoAd> m_ad;
    std::weak_ptr<TavoBannerDelegate> m_controller;
    QPointer<View> m_clickAnimationView;
    QPointer<ActivityIndicatorView> m_spinner;
    bool m_animatingForClick = false;
    bool m_removeSpinnerRequested = false;
    std::shared_ptr<Timer> m_removeSpinnerTimer;
    std::shared_ptr<Timer> m_addSpinnerTimer;
    // The highlight, made on first use: a subview while shown, else held here.
    QPointer<View> m_highlightView;
    std::unique_ptr<View> m_detachedHighlight;
    bool m_touched = false;
};
