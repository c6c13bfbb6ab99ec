#pragma once

#include "platform/graphics/Color.h"
#include "platform/view/ViewController.h"

#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class ImageView;
class TavoDelegate;
class View;
class Window;

// The base of the landing pages (embedded browser, canvas, search page): it
// takes over the whole screen in a window of its own, above the
// application's window, and gives the screen back when the page closes.
//
// Starting (commandeerScreenFromAdView): the publisher hears
// willPresentFullScreenModal(), then one of three transitions runs:
//   None           the page's window fades in (0.4 s, "LandingPageFadeIn");
//   ExpandBackground  a dark backdrop (white 0.2, alpha 0.9) grows from the
//                  banner's rectangle to the application frame (0.4 s,
//                  "TavoModalBackgroundExpand"), then the fade-in;
//   AdMoveToTop    a still image of the banner replaces it and slides up to
//                  the top of the screen, below the status bar when the
//                  image lies in the window itself ("TavoModalAdMoveToTop",
//                  ease-in, y / 480 x 0.8 s from its y), then the fade-in.
// Ending (relinquishScreen) runs it backwards: the publisher hears
// didDismissFullScreenModal(), the window fades out ("LandingPageFadeOut"),
// the application's window is key again, and the backdrop shrinks back
// ("TavoModalBackgroundShrink") or the image slides back down
// ("TavoModalAdMoveToTop", ease-out), after which the banner shows again.
//
// One takeover is on screen at a time (onScreenModalViewController()). A
// takeover started while another is on screen uses no transition, fades in
// over it and then ends it at once, without animation; the publisher hears
// one willPresent and one didDismiss for the whole chain.
//
// Subclassing: build the page's views in loadViewWithBounds() (inside
// view(), the root view, which fills the application frame); react in
// landingPageDidAppear() (fully shown: give a search field the keyboard,
// darken the backdrop) and landingPageDidDisappear() (taken away). The
// present operation of a subclass prepares its content and then calls
// commandeerScreenFromAdView(); its close button calls relinquishScreen().
//
// Ownership: controllers are shared (make them with std::make_shared); a
// running takeover keeps its controller alive until its animations end.
// The controller owns its window; it points at the ad view, the previous
// key window and the publisher without owning them, and copes with the ad
// view going away meanwhile. Main thread only.
class TavoModalViewController : public ViewController,
                                public std::enable_shared_from_this<TavoModalViewController> {
public:
    // The platform's codes.
    enum class Transition { None = 0, ExpandBackground = 1, AdMoveToTop = 2 };

    static constexpr double fadeDuration = 0.4;
    // A slide takes y / slideDistance x slideSecondsPerDistance seconds.
    static constexpr double slideDistance = 480.0;
    static constexpr double slideSecondsPerDistance = 0.8;
    // Slack of the test whether a single view covers the whole screen.
    static constexpr double fullScreenTolerance = 1.0;
    static Color backgroundColor() { return Color::colorWithWhite(0.2, 0.9); }

    static inline const QString backgroundExpandAnimationID = QStringLiteral("TavoModalBackgroundExpand");
    static inline const QString fadeInAnimationID = QStringLiteral("LandingPageFadeIn");
    static inline const QString adMoveToTopAnimationID = QStringLiteral("TavoModalAdMoveToTop");
    static inline const QString fadeOutAnimationID = QStringLiteral("LandingPageFadeOut");
    static inline const QString backgroundShrinkAnimationID = QStringLiteral("TavoModalBackgroundShrink");

    TavoModalViewController();
    ~TavoModalViewController() override;

    // Starts the takeover from the tapped banner view, with the transition
    // asked for (None stands in when another takeover is on screen, and for
    // AdMoveToTop unless the key window has exactly one subview). The
    // publisher is not owned and may be nullptr. Once per controller: a
    // second call while this one is under way does nothing.
    void commandeerScreenFromAdView(View& adView, Transition animation, TavoDelegate* delegate);
    // Ends the takeover (see above); when a newer takeover has covered this
    // one, or it never became key, it goes at once and the publisher is not
    // told. Does nothing when no takeover is under way or it is ending.
    void relinquishScreen();

    // The takeover fully on screen, process-wide, or nullptr.
    static std::shared_ptr<TavoModalViewController> onScreenModalViewController();

    // Whether the application's key window is this takeover's window.
    bool isKeyWindow() const;
    Window* previousKeyWindow() const { return m_previousKeyWindow.data(); }
    // The transition actually used.
    Transition transitionAnimation() const { return m_transitionAnimation; }

    // Orientations the page accepts; the base accepts every one.
    enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;

protected:
    // Hooks for the pages; the base does nothing in them.
    // Builds the page inside view(); bounds are the root view's.
    virtual void loadViewWithBounds(const QRectF& bounds);
    virtual void landingPageDidAppear() { }
    virtual void landingPageDidDisappear() { }

    // The steps of the sequence, run by the animations' ends (or directly,
    // with the identifier of the step skipped, finished and no context).
    virtual void adStartAnimationDidStop(const QString& animationID, bool finished, void* context);
    virtual void fadeInDidStop(const QString& animationID, bool finished, void* context);
    virtual void fadeOutDidStop(const QString& animationID, bool finished, void* context);
    virtual void adFinishAnimationDidStop(const QString& animationID, bool finished, void* context);

    TavoDelegate* delegate() const { return m_delegate; }
    // The tapped banner view, while the takeover runs and it is still there.
    View* adView() const { return m_adView.data(); }
    Window* modalWindow() const { return m_modalWindow.get(); }
    // The backdrop of ExpandBackground, in the banner's window, while shown.
    View* background() const { return m_background.data(); }
    // The banner's still image of AdMoveToTop, while shown.
    ImageView* screenshotOfAd() const { return m_screenshotOfAd.data(); }

private:
    // Finished is final: a controller takes over the screen once.
    enum class Phase { Idle, Starting, FadingIn, OnScreen, FadingOut, Restoring, Finished };

    Transition chooseTransition(Transition requested) const;
    void startBackgroundExpand();
    void startAdMoveToTop();
    View* holderForAdImage() const;
    void fadeIn();
    void restoreBanner();
    void cleanUp();
    // A did-stop callable that keeps this controller alive and calls step.
    using SequenceStep = void (TavoModalViewController::*)(const QString&, bool, void*);
    std::function<void(const QString&, bool, void*)> stepAfterAnimation(SequenceStep step);

    TavoDelegate* m_delegate = nullptr;
    QPointer<View> m_adView;
    QPointer<Window> m_previousKeyWindow;
    std::unique_ptr<Window> m_modalWindow;
    Transition m_transitionAnimation = Transition::None;
    QPointer<View> m_background;
    QPointer<ImageView> m_screenshotOfAd;
    Phase m_phase = Phase::Idle;
    bool m_hidAdView = false;
};
