/*
 * Runs every banner's click sequence as a chain of callbacks. animateForClick starts the pulse;
 * when it stops, animationDidStop sets a 0.3 s timer that puts up the spinner in addSpinner.
 * restoreAdAfterClickAnimation sets a second 0.3 s timer that takes the spinner down and turns
 * touches back on. m_animatingForClick stays set from the pulse's start until the spinner step,
 * and a restore asked for in that window is only noted, then run from addSpinner. Callbacks hold
 * the view through a QPointer and skip a destroyed one.
 */
#include "TavoSingleAdView.h"

#include "platform/animation/KeyframeAnimation.h"
#include "platform/core/Timer.h"
#include "platform/view/Touch.h"
#include "platform/graphics/Transform3D.h"
#include "tavo/ads/TavoAd.h"

TavoSingleAdView::TavoSingleAdView(const QRectF& frame)
    : View(frame)
{
    setOpaque(true);
}

TavoSingleAdView::~TavoSingleAdView()
{
    // Cancels both pending timers so that neither fires for a view being destroyed.
    invalidate(m_addSpinnerTimer);
    invalidate(m_removeSpinnerTimer);
}

void TavoSingleAdView::setAd(std::shared_ptr<TavoAd> ad)
{
    m_ad = std::move(ad);
    setNeedsDisplay();
}

void TavoSingleAdView::invalidate(std::shared_ptr<Timer>& timer)
{
    if (timer)
        timer->invalidate();
    timer.reset();
}

// ---- Click sequence ----

std::shared_ptr<KeyframeAnimation> TavoSingleAdView::pulseAnimationWithDelegate(
    std::function<void(bool finished)> didStop)
{
    auto pulse = KeyframeAnimation::animationWithKeyPath(QStringLiteral("transform"));
    pulse->setKeyTimes({0.0, 0.4, 1.0});
    pulse->setValues({Transform3D::identity(), Transform3D::scale(1.4, 1.4, 1.0), Transform3D::scale(0.001, 0.001, 1.0)});
    pulse->setDuration(pulseDuration);
    // The pulse stays on the layer at its last value, scaled to 0.001, until
    // stopAnimationAndRestore removes it by pulseAnimationKey.
    pulse->setRemovedOnCompletion(false);
    pulse->setFillMode(MediaTiming::FillMode::Forwards);
    if (didStop)
        pulse->setDidStop([didStop = std::move(didStop)](Animation&, bool finished) { didStop(finished); });
    return pulse;
}

void TavoSingleAdView::animateForClick()
{
    // Touches are switched off even with no click-animation view; in that case no pulse or spinner
    // follows and a restore is never deferred.
    setUserInteractionEnabled(false);
    if (!m_clickAnimationView)
        return;
    m_animatingForClick = true;
    QPointer<TavoSingleAdView> self(this);
    m_clickAnimationView->layer()->addAnimation(pulseAnimationWithDelegate([self](bool finished) {
                                                    if (self)
                                                        self->animationDidStop(finished);
                                                }),
                                                pulseAnimationKey);
}

void TavoSingleAdView::animationDidStop(bool)
{
    // The spinner's centre is taken from the view's frame when the pulse stops; whether the pulse
    // finished is ignored.
    const QPointF centre = m_clickAnimationView ? m_clickAnimationView->frame().center() : QPointF();
    // Dropping any earlier pending timer keeps a single spinner timer scheduled at a time.
    invalidate(m_addSpinnerTimer);
    QPointer<TavoSingleAdView> self(this);
    m_addSpinnerTimer = Timer::scheduled(spinnerDelay, false, [self, centre](Timer& timer) {
        if (self)
            self->addSpinner(timer, centre);
    });
}

void TavoSingleAdView::addSpinner(Timer& timer, const QPointF& centre)
{
    // With no click-animation view or no superview, no spinner is made, but the click still moves
    // on to any deferred restore.
    View* host = m_clickAnimationView ? m_clickAnimationView->superview() : nullptr;
    if (host) {
        // The spinner is gray only when the ad asks for it, and white otherwise, including when
        // there is no ad.
        const bool gray = m_ad && m_ad->spinnerStyle() == TavoAd::spinnerStyleGray;
        auto spinner = std::make_unique<ActivityIndicatorView>(gray ? ActivityIndicatorView::Style::Gray
                                                                    : ActivityIndicatorView::Style::White);
        spinner->setCenter(centre);
        m_spinner = host->addSubview(std::move(spinner));
        m_spinner->startAnimating();
    }
    m_animatingForClick = false;
    if (m_removeSpinnerRequested)
        scheduleRestore();
    // Only the timer that fired is dropped, so a newer one set in the meantime stays.
    if (&timer == m_addSpinnerTimer.get())
        m_addSpinnerTimer.reset();
}

void TavoSingleAdView::restoreAdAfterClickAnimation()
{
    if (m_animatingForClick) {
        m_removeSpinnerRequested = true;
        return;
    }
    scheduleRestore();
}

void TavoSingleAdView::scheduleRestore()
{
    invalidate(m_removeSpinnerTimer);
    QPointer<TavoSingleAdView> self(this);
    m_removeSpinnerTimer = Timer::scheduled(spinnerDelay, false, [self](Timer& timer) {
        if (self)
            self->stopAnimationAndRestore(&timer);
    });
}

void TavoSingleAdView::stopAnimationAndRestore(Timer* timer)
{
    if (m_spinner) {
        m_spinner->stopAnimating();
        // Removing the spinner hands back ownership, and it is destroyed when gone leaves this
        // block.
        std::unique_ptr<View> gone = m_spinner->removeFromSuperview();
    }
    m_spinner = nullptr;
    // Called with no timer, this leaves any pending restore timer in place.
    if (timer && timer == m_removeSpinnerTimer.get())
        m_removeSpinnerTimer.reset();
    if (m_clickAnimationView)
        m_clickAnimationView->layer()->removeAnimationForKey(pulseAnimationKey);
    m_removeSpinnerRequested = false;
    setUserInteractionEnabled(true);
}

// ---- Touches ----

void TavoSingleAdView::recordTouch(const Touch& touch, bool isTouchEnd, const View& inView, double atTime,
                                   QStringList& history)
{
    // Positions are 32-bit floats, as the platform's points are.
    const QPointF position = touch.locationInView(&inView);
    // For example, an ended touch at 12.6, 40.2 at 3.5 s gives "1,13,40,3.500000".
    history.append(QString::asprintf("%i,%.0f,%.0f,%f", isTouchEnd ? 1 : 0, double(float(position.x())),
                                     double(float(position.y())), atTime));
}

void TavoSingleAdView::setTouched(bool touched)
{
    if (touched == m_touched)
        return;
    // The highlight is made once, at the size the bounds have then. m_detachedHighlight owns it
    // while it is hidden, and m_highlightView points at it either way.
    if (!m_highlightView) {
        m_detachedHighlight = std::make_unique<View>(bounds());
        m_detachedHighlight->setUserInteractionEnabled(false);
        m_detachedHighlight->setBackgroundColor(Color::colorWithWhite(0.5, 0.5));
        m_highlightView = m_detachedHighlight.get();
    }
    // Showing hands ownership to the view hierarchy; hiding takes it back only when the highlight
    // is still in a superview.
    if (touched)
        addSubview(m_detachedHighlight ? m_detachedHighlight.release() : m_highlightView.data());
    else if (m_highlightView->superview())
        m_detachedHighlight = m_highlightView->removeFromSuperview();
    m_touched = touched;
}
