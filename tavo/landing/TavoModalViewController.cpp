/*
 * Drives the full-screen takeover as a phase machine. commandeerScreenFromAdView (Idle to
 * Starting) builds a see-through window over the screen and runs the backdrop expand, the
 * banner-picture slide, or no transition. fadeIn (FadingIn) and fadeInDidStop (OnScreen) follow.
 * relinquishScreen fades out (FadingOut), fadeOutDidStop gives key status back and restores the
 * banner (Restoring), and adFinishAnimationDidStop ends in cleanUp (Finished). Every animation
 * callback is made by stepAfterAnimation and checks the phase first, so a step that arrives after
 * the takeover has moved on does nothing. onScreen names the takeover that is fully shown; a newer
 * one inherits its previous key window and dismisses it once the newer one is itself on screen.
 */
#include "TavoModalViewController.h"

#include "tavo/ads/TavoDelegate.h"

#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/view/Application.h"
#include "platform/view/ImageView.h"
#include "platform/view/Screen.h"
#include "platform/view/View.h"
#include "platform/view/Window.h"

namespace {
// The takeover fully on screen, shared by every kind of page.
std::weak_ptr<TavoModalViewController> onScreen;

double slideDuration(double y)
{
    // Time grows in proportion to distance: y = 2 * slideDistance takes 2 *
    // slideSecondsPerDistance seconds, and y = 0 takes no time.
    return y / TavoModalViewController::slideDistance * TavoModalViewController::slideSecondsPerDistance;
}

// A view's frame in another view's coordinates (its superview's frame
// coordinates when it has one, the screen's otherwise).
QRectF frameIn(const View& view, const View& target)
{
    // Converts from the view's superview coordinates; a view without a superview passes nullptr.
    return target.convertRect(view.frame(), view.superview());
}
} // namespace

TavoModalViewController::TavoModalViewController() = default;

TavoModalViewController::~TavoModalViewController()
{
    // Gone in the middle of a takeover: put the screen back as it was.
    if (m_phase != Phase::Idle && m_phase != Phase::Finished)
        cleanUp();
}

std::shared_ptr<TavoModalViewController> TavoModalViewController::onScreenModalViewController()
{
    return onScreen.lock();
}

bool TavoModalViewController::isKeyWindow() const
{
    return m_modalWindow && m_modalWindow->isKeyWindow();
}

bool TavoModalViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const
{
    return true;
}

void TavoModalViewController::loadViewWithBounds(const QRectF&)
{
}

void TavoModalViewController::commandeerScreenFromAdView(View& adView, Transition animation, TavoDelegate* delegate)
{
    // Each controller takes over once. Any phase other than Idle, including Finished, ignores the
    // call.
    if (m_phase != Phase::Idle)
        return;
    m_phase = Phase::Starting;
    // The publisher's call and the animation callbacks may drop the last outside reference.
    // Keeping one until the end of the run-loop turn keeps this valid.
    const std::shared_ptr<TavoModalViewController> self = weak_from_this().lock();
    RunLoop::keepAliveUntilEndOfTurn(self);
    m_adView = &adView;
    m_delegate = delegate;

    Application& application = Application::sharedApplication();
    const std::shared_ptr<TavoModalViewController> covered = onScreenModalViewController();
    if (covered && covered.get() != this) {
        // The chain returns to the application's window at its end, and
        // the publisher hears of the chain once.
        m_previousKeyWindow = covered->previousKeyWindow();
    } else {
        // This window gets key status back when the takeover ends.
        m_previousKeyWindow = application.keyWindow();
        if (m_delegate)
            m_delegate->willPresentFullScreenModal();
        if (m_phase != Phase::Starting) // the publisher ended it in the call
            return;
    }

    // Not opaque, so the backdrop and banner underneath show wherever the page does not draw.
    m_modalWindow = std::make_unique<Window>(Screen::mainScreen().bounds());
    m_modalWindow->setOpaque(false);
    View* root = view();
    m_modalWindow->addSubview(root);
    // The subclass's hook runs after the root view is in the window and before any transition
    // starts.
    loadViewWithBounds(root->bounds());

    m_transitionAnimation = chooseTransition(animation);
    switch (m_transitionAnimation) {
    case Transition::ExpandBackground:
        startBackgroundExpand();
        break;
    case Transition::AdMoveToTop:
        startAdMoveToTop();
        break;
    case Transition::None:
        // With no transition, the fade starts at once, inside this call.
        adStartAnimationDidStop(fadeInAnimationID, true, nullptr);
        break;
    }
}

TavoModalViewController::Transition TavoModalViewController::chooseTransition(Transition requested) const
{
    const std::shared_ptr<TavoModalViewController> covered = onScreenModalViewController();
    // There is no transition when another takeover is being covered, or when the banner is gone or
    // outside any window.
    if ((covered && covered.get() != this) || !m_adView || !m_adView->window())
        return Transition::None;
    if (requested == Transition::AdMoveToTop) {
        // The banner's picture slides within a screen of one main view only.
        const Window* key = Application::sharedApplication().keyWindow();
        // A key window with a main view plus one overlay (two subviews) falls back to None.
        return key && key->subviews().size() == 1 ? Transition::AdMoveToTop : Transition::None;
    }
    return requested;
}

std::function<void(const QString&, bool, void*)> TavoModalViewController::stepAfterAnimation(SequenceStep step)
{
    // The animation keeps the controller alive until its step has run.
    return [self = weak_from_this().lock(), this, step](const QString& animationID, bool finished, void* context) {
        (this->*step)(animationID, finished, context);
    };
}

void TavoModalViewController::startBackgroundExpand()
{
    View& ad = *m_adView;
    Window& window = *ad.window();
    // The backdrop starts exactly over the banner in window coordinates and grows to the
    // application frame.
    auto backdrop = std::make_unique<View>(frameIn(ad, window));
    backdrop->setBackgroundColor(backgroundColor());
    backdrop->setOpaque(false);
    // The window takes ownership of the backdrop; m_background keeps a pointer to it.
    m_background = window.addSubview(std::move(backdrop));

    View::beginAnimations(backgroundExpandAnimationID);
    View::setAnimationDuration(fadeDuration);
    View::setAnimationDidStopSelector(stepAfterAnimation(&TavoModalViewController::adStartAnimationDidStop));
    m_background->setFrame(Screen::mainScreen().applicationFrame());
    View::commitAnimations();
}

// The banner window itself, unless its only subview covers the whole
// screen, status bar area included; then that subview.
View* TavoModalViewController::holderForAdImage() const
{
    Window* window = m_adView->window();
    // With more than one subview, the picture goes into the window itself.
    if (window->subviews().size() != 1)
        return window;
    View* only = window->subviews().front();
    const QSizeF statusBar = Application::sharedApplication().statusBarFrame().size();
    const QSizeF application = Screen::mainScreen().applicationFrame().size();
    const QSizeF covered = only->frame().size();
    const bool fullScreen = statusBar.width() + statusBar.height() + covered.width() + covered.height()
            + fullScreenTolerance
        > application.width() + application.height();
    return fullScreen ? only : window;
}

void TavoModalViewController::startAdMoveToTop()
{
    View& ad = *m_adView;
    Window& window = *ad.window();
    View* holder = holderForAdImage();
    const QRectF start = frameIn(ad, *holder);
    auto still = std::make_unique<ImageView>(start);
    // A still picture stands in for the banner while the banner is hidden. m_hidAdView records
    // this so cleanUp reveals only a banner that this takeover hid.
    still->setImage(Image(ad.renderToImage()));
    m_screenshotOfAd = holder->addSubview(std::move(still));
    ad.setHidden(true);
    m_hidAdView = true;

    Application& application = Application::sharedApplication();
    const QRectF statusBar = application.statusBarFrame();
    // The status bar's thickness is its smaller side, which holds in either orientation: 320 x 20
    // and 20 x 480 both give 20. The offset applies only when the picture sits in the window
    // itself and the bar is visible.
    const double top = holder == &window && !application.isStatusBarHidden()
        ? std::min(statusBar.width(), statusBar.height())
        : 0;
    const QRectF target(0, top, window.bounds().width(), ad.bounds().height());
    // A picture that is already in place skips the slide and goes straight to the fade.
    if (start == target) {
        adStartAnimationDidStop(fadeInAnimationID, true, nullptr);
        return;
    }
    View::beginAnimations(adMoveToTopAnimationID, &ad);
    View::setAnimationBeginsFromCurrentState(true);
    View::setAnimationCurve(View::AnimationCurve::EaseIn);
    // A start at y = slideDistance slides for slideSecondsPerDistance seconds.
    View::setAnimationDuration(slideDuration(start.y()));
    View::setAnimationDidStopSelector(stepAfterAnimation(&TavoModalViewController::adStartAnimationDidStop));
    m_screenshotOfAd->setFrame(target);
    View::commitAnimations();
}

void TavoModalViewController::adStartAnimationDidStop(const QString&, bool, void*)
{
    fadeIn();
}

void TavoModalViewController::fadeIn()
{
    // A takeover ended before its transition finished stays ended.
    if (m_phase != Phase::Starting || !m_modalWindow)
        return;
    m_phase = Phase::FadingIn;
    // The window is made key at alpha 0, then animated to 1 over fadeDuration.
    m_modalWindow->setAlpha(0);
    m_modalWindow->makeKeyAndVisible();
    View::beginAnimations(fadeInAnimationID);
    View::setAnimationDuration(fadeDuration);
    View::setAnimationDidStopSelector(stepAfterAnimation(&TavoModalViewController::fadeInDidStop));
    m_modalWindow->setAlpha(1);
    View::commitAnimations();
}

void TavoModalViewController::fadeInDidStop(const QString&, bool, void*)
{
    // A callback that arrives after the takeover was ended or restarted is ignored.
    if (m_phase != Phase::FadingIn)
        return;
    m_phase = Phase::OnScreen;
    // A takeover this one covers leaves at once: its window is not key.
    if (const std::shared_ptr<TavoModalViewController> covered = onScreenModalViewController(); covered && covered.get() != this)
        covered->relinquishScreen();
    // This is set after the covered takeover has left. Its cleanUp clears onScreen while onScreen
    // still names it, which would otherwise undo this assignment.
    onScreen = weak_from_this();
    landingPageDidAppear();
}

void TavoModalViewController::relinquishScreen()
{
    // Only Starting, FadingIn and OnScreen can be relinquished, so repeated calls stop here.
    if (m_phase == Phase::Idle || m_phase == Phase::FadingOut || m_phase == Phase::Restoring || m_phase == Phase::Finished)
        return;
    // Keeps the controller alive through the publisher's call and cleanUp.
    const std::shared_ptr<TavoModalViewController> self = weak_from_this().lock();
    if (!isKeyWindow()) {
        // Covered by a newer takeover, or never shown: go without a word.
        m_phase = Phase::Restoring;
        if (isViewLoaded())
            (void)view()->removeFromSuperview().release(); // the controller owns its root view again
        // Restoring is set, so this runs cleanUp at once: the banner comes back without animation,
        // before the subclass's disappear hook.
        adFinishAnimationDidStop(QString(), true, nullptr);
        landingPageDidDisappear();
        return;
    }
    m_phase = Phase::FadingOut;
    if (m_delegate)
        m_delegate->didDismissFullScreenModal();
    if (!m_modalWindow) // the publisher ended everything in the call
        return;
    View::beginAnimations(fadeOutAnimationID);
    View::setAnimationDuration(fadeDuration);
    View::setAnimationDidStopSelector(stepAfterAnimation(&TavoModalViewController::fadeOutDidStop));
    m_modalWindow->setAlpha(0);
    View::commitAnimations();
    if (m_background)
        m_background->setFrame(view()->frame());
}

void TavoModalViewController::fadeOutDidStop(const QString&, bool, void*)
{
    if (m_phase != Phase::FadingOut)
        return;
    m_phase = Phase::Restoring;
    // The root view is taken back before the subclass's hook runs and before the earlier key
    // window is restored.
    if (isViewLoaded())
        (void)view()->removeFromSuperview().release(); // the controller owns its root view again
    landingPageDidDisappear();
    if (m_previousKeyWindow)
        m_previousKeyWindow->makeKeyAndVisible();
    // restoreBanner shrinks the backdrop when the banner is still in a window. Otherwise it slides
    // the picture back, or otherwise finishes at once.
    restoreBanner();
}

void TavoModalViewController::restoreBanner()
{
    View* ad = m_adView.data();
    Window* adWindow = ad ? ad->window() : nullptr;
    if (m_background && adWindow) {
        View::beginAnimations(backgroundShrinkAnimationID);
        View::setAnimationDuration(fadeDuration);
        View::setAnimationDidStopSelector(stepAfterAnimation(&TavoModalViewController::adFinishAnimationDidStop));
        m_background->setFrame(frameIn(*ad, *adWindow));
        View::commitAnimations();
    } else if (m_screenshotOfAd && m_screenshotOfAd->superview() && ad) {
        // The slide back goes to the banner's place in the picture's superview, easing out to
        // mirror the ease-in.
        const QRectF back = frameIn(*ad, *m_screenshotOfAd->superview());
        View::beginAnimations(adMoveToTopAnimationID, ad);
        View::setAnimationCurve(View::AnimationCurve::EaseOut);
        View::setAnimationDuration(slideDuration(back.y()));
        View::setAnimationDidStopSelector(stepAfterAnimation(&TavoModalViewController::adFinishAnimationDidStop));
        m_screenshotOfAd->setFrame(back);
        View::commitAnimations();
    } else {
        adFinishAnimationDidStop(fadeOutAnimationID, true, nullptr);
    }
}

void TavoModalViewController::adFinishAnimationDidStop(const QString&, bool, void*)
{
    // Only a Restoring takeover cleans up, so a late or repeated callback does nothing.
    if (m_phase != Phase::Restoring)
        return;
    cleanUp();
}

void TavoModalViewController::cleanUp()
{
    if (m_background)
        (void)m_background->removeFromSuperview();
    m_background = nullptr;
    if (m_screenshotOfAd)
        (void)m_screenshotOfAd->removeFromSuperview();
    m_screenshotOfAd = nullptr;
    // Only the banner this takeover hid is shown again.
    if (m_adView && m_hidAdView)
        m_adView->setHidden(false);
    m_hidAdView = false;
    m_adView = nullptr;
    // The root view is taken out of the window before the window is destroyed below.
    if (isViewLoaded() && view()->superview() == m_modalWindow.get())
        (void)view()->removeFromSuperview().release(); // the controller owns its root view again
    m_modalWindow.reset();
    m_previousKeyWindow = nullptr;
    // onScreen is cleared only while it names this takeover; a newer takeover stays registered.
    if (onScreen.lock().get() == this)
        onScreen.reset();
    // Finished is final: commandeerScreenFromAdView accepts only Idle, so a controller is never
    // reused.
    m_phase = Phase::Finished;
}
