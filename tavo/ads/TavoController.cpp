#include "TavoController.h"

#include "TavoAd.h"
#include "TavoDelegate.h"
#include "TavoView.h"

#include "platform/view/Application.h"
#include "platform/core/RunLoop.h"
#include "tavo/banner/TavoSingleAdView.h"
#include "tavo/landing/TavoBrowserController.h"
#include "tavo/landing/TavoCanvasController.h"
#include "tavo/contact/TavoClickToCallAlert.h"
#include "tavo/contact/TavoClickToContactsAlert.h"
#include "tavo/landing/TavoSearchViewController.h"
#include "tavo/service/TavoITunesURLCleaner.h"
#include "tavo/service/TavoLogCategories.h"

#include <algorithm>
#include <exception>

namespace {
const QString redirectURLKey = QStringLiteral("redirect_url");

// The click response's "redirect_url" as a URL; nothing when absent or not a URL.
std::optional<QUrl> redirectURL(const std::optional<JSONValue>& response)
{
    if (!response)
        return std::nullopt;
    const std::optional<JSONValue> redirect = response->value(redirectURLKey);
    if (!redirect || !redirect->isString())
        return std::nullopt;
    const QUrl url(redirect->toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

// A value of the click response; nothing when absent.
std::optional<JSONValue> responseValue(const std::optional<JSONValue>& response, QStringView key)
{
    return response ? response->value(key) : std::nullopt;
}

// The click response's "acquisition_url" when it is a string.
std::optional<QString> acquisitionURL(const std::optional<JSONValue>& response)
{
    const std::optional<JSONValue> acquisition = responseValue(response, u"acquisition_url");
    if (!acquisition || !acquisition->isString())
        return std::nullopt;
    return acquisition->toString();
}
}

std::shared_ptr<TavoController> TavoController::create()
{
    return std::shared_ptr<TavoController>(new TavoController);
}

TavoController::~TavoController()
{
    releaseAd(m_currentlyDisplayedAd);
    releaseAd(m_loadingAd);
    for (const auto& ad : m_adsReportingClicks)
        ad->setDelegate(nullptr);
    for (const auto& cleaner : m_cleaners)
        cleaner->cancel();
}

void TavoController::releaseAd(std::shared_ptr<TavoAd>& ad)
{
    if (ad)
        ad->setDelegate(nullptr);
    ad.reset();
}

// ---- Requests ----

void TavoController::startFirstAdRequest()
{
    m_startingFirstAd = true;
    startAdInto(m_currentlyDisplayedAd);
    m_startingFirstAd = false;
}

void TavoController::requestFreshAd()
{
    const bool tooSoon = m_lastRequestForFreshAd
        && m_lastRequestForFreshAd->timeIntervalSinceNow() > -minimumFreshAdInterval;
    if (!tooSoon)
        m_lastRequestForFreshAd = Date::now();
    // A full-banner picture stays: no fresh ad, though the spacing restarts.
    if (tooSoon || (m_currentlyDisplayedAd && m_currentlyDisplayedAd->medium() == TavoAd::mediumBannerImage))
        return;
    startAdInto(m_loadingAd);
}

void TavoController::startAdInto(std::shared_ptr<TavoAd>& slot)
{
    const std::shared_ptr<TavoAd> ad = TavoAd::create(0);
    ad->setDelegate(m_delegate);
    ad->setAdDelegate(weak_from_this());
    releaseAd(slot); // an ad still loading there is abandoned
    slot = ad;
    ad->request();
}

// ---- Outcomes of ads ----

void TavoController::adDidLoad(TavoAd& ad)
{
    if (&ad == m_currentlyDisplayedAd.get())
        showFirstBanner();
    else if (&ad == m_loadingAd.get())
        swapInLoadingAd();
}

void TavoController::showFirstBanner()
{
    const std::shared_ptr<TavoController> protector = shared_from_this();
    if (m_delegate && m_view)
        m_delegate->didReceiveAd(*m_view);
    // The publisher may have dropped the view; the banner is made only now,
    // at the size the publisher gave the view.
    if (!m_view || !m_currentlyDisplayedAd)
        return;
    if (std::unique_ptr<TavoSingleAdView> banner = createSingleAdViewWithAd(m_currentlyDisplayedAd))
        m_bannerOnScreen = m_view->addSubview(std::move(banner));
}

void TavoController::swapInLoadingAd()
{
    if (!m_view)
        return;
    std::unique_ptr<TavoSingleAdView> fresh = createSingleAdViewWithAd(m_loadingAd);
    if (!fresh) {
        releaseAd(m_loadingAd); // nothing to show it with: the banner on screen stays
        return;
    }
    TavoSingleAdView* old = bannerOnScreen();

    const std::weak_ptr<TavoController> weakSelf = weak_from_this();
    View::beginAnimations(newAdAnimationID);
    View::setAnimationDuration(newAdAnimationDuration);
    View::setAnimationTransition(View::AnimationTransition::FlipFromRight, m_view, true);
    View::setAnimationDidStopSelector([weakSelf, old](const QString&, bool, void*) {
        if (const std::shared_ptr<TavoController> self = weakSelf.lock())
            self->newAdAnimationDidStop(old);
    });
    m_bannerOnScreen = m_view->addSubview(std::move(fresh));
    if (old) // held until the flip ends
        m_leavingBanners.emplace_back(static_cast<TavoSingleAdView*>(old->removeFromSuperview().release()));
    View::commitAnimations();

    releaseAd(m_currentlyDisplayedAd);
    m_currentlyDisplayedAd = std::move(m_loadingAd);
    m_loadingAd.reset();
}

void TavoController::newAdAnimationDidStop(TavoSingleAdView* leaving)
{
    std::erase_if(m_leavingBanners,
                  [leaving](const std::unique_ptr<TavoSingleAdView>& banner) { return banner.get() == leaving; });
}

void TavoController::adDidFailToLoad(TavoAd& ad)
{
    if (&ad == m_currentlyDisplayedAd.get()) {
        if (!m_startingFirstAd) {
            firstAdDidFail();
            return;
        }
        // The request failed before the publisher had its view: it hears of
        // it on the next turn, unless another ad has taken its place by then.
        const std::weak_ptr<TavoController> weakSelf = weak_from_this();
        const std::weak_ptr<TavoAd> failed = ad.shared_from_this();
        RunLoop::performOnMainThread([weakSelf, failed] {
            const std::shared_ptr<TavoController> self = weakSelf.lock();
            const std::shared_ptr<TavoAd> stillFirst = failed.lock();
            if (self && stillFirst && stillFirst == self->m_currentlyDisplayedAd)
                self->firstAdDidFail();
        });
    } else if (&ad == m_loadingAd.get()) {
        releaseAd(m_loadingAd); // the banner on screen stays
    }
}

void TavoController::firstAdDidFail()
{
    const std::shared_ptr<TavoController> protector = shared_from_this();
    if (m_delegate && m_view)
        m_delegate->didFailToReceiveAd(*m_view);
    releaseAd(m_currentlyDisplayedAd);
}

// ---- Banners ----

TavoSingleAdView* TavoController::bannerOnScreen() const
{
    if (!m_view || !m_bannerOnScreen || m_bannerOnScreen->superview() != m_view)
        return nullptr;
    return m_bannerOnScreen;
}

std::unique_ptr<TavoSingleAdView> TavoController::createSingleAdViewWithAd(const std::shared_ptr<TavoAd>& ad)
{
    const QSizeF size = m_view ? m_view->bounds().size() : QSizeF();
    std::unique_ptr<TavoSingleAdView> banner = m_bannerFactory.makeBanner(ad, QRectF(QPointF(), size));
    if (!banner) {
        qCWarning(lcTavoBanner).noquote() << QStringLiteral("There is no banner for this kind of ad; it is not shown.");
        return nullptr;
    }
    banner->setController(weak_from_this());
    return banner;
}

QSizeF TavoController::adSize()
{
    return m_view ? m_view->bounds().size() : QSizeF();
}

// ---- Clicks ----

void TavoController::click(TavoSingleAdView& view)
{
    dispatchClick(view, std::nullopt);
}

void TavoController::click(TavoSingleAdView& view, const JSONValue& data)
{
    dispatchClick(view, data);
}

void TavoController::dispatchClick(TavoSingleAdView& view, const std::optional<JSONValue>& data)
{
    const std::shared_ptr<TavoAd> ad = view.ad();
    if (!ad)
        return;
    // The pulse starts before the report: a report that fails at once then
    // finds it running and restores the banner once the spinner is up.
    view.animateForClick();
    // Held until answered: the banner, and with it the ad, may be swapped
    // out and gone before the server answers, and the action must still run.
    m_adsReportingClicks.insert(ad);
    ad->clickWithData(data);
}

void TavoController::releaseClickedAd(TavoAd& ad)
{
    const auto held = std::find_if(m_adsReportingClicks.begin(), m_adsReportingClicks.end(),
                                   [&ad](const std::shared_ptr<TavoAd>& clicked) { return clicked.get() == &ad; });
    if (held != m_adsReportingClicks.end())
        m_adsReportingClicks.erase(held); // the ad keeps itself alive through this turn
}

void TavoController::restoreAdAfterClickAnimationIfPossibleForAd(TavoAd& ad)
{
    TavoSingleAdView* banner = bannerOnScreen();
    if (banner && banner->ad().get() == &ad)
        banner->restoreAdAfterClickAnimation();
}

void TavoController::clickDidSucceed(TavoAd& ad, const std::optional<JSONValue>& response)
{
    releaseClickedAd(ad);
    restoreAdAfterClickAnimationIfPossibleForAd(ad);
    try {
        performClickAction(ad, response);
    } catch (const std::exception&) {
        clickActionDidFail(ad);
    }
    // A search whose page is still in front went to another program (no
    // landing page of ours took over): the locked page, without Cancel,
    // would stay for good on a desktop, so it closes.
    if (m_searchController && m_searchController->originalAd().get() == &ad && m_searchController->isKeyWindow())
        m_searchController->relinquishScreen();
}

void TavoController::clickDidFail(TavoAd& ad)
{
    releaseClickedAd(ad);
    clickActionDidFail(ad);
}

void TavoController::clickActionDidFail(TavoAd& ad)
{
    restoreAdAfterClickAnimationIfPossibleForAd(ad);
    // A search made on the search page failed: the page closes.
    if (m_searchController)
        m_searchController->relinquishScreen();
}

void TavoController::performClickAction(TavoAd& ad, const std::optional<JSONValue>& response)
{
    const std::optional<QUrl> url = redirectURL(response);
    const QString action = ad.action().value_or(QString());
    if (action == QLatin1String("app") || action == QLatin1String("itunes")
        || (url && TavoITunesURLCleaner::isITunesURL(*url))) {
        // A link already on a store host is opened at once; only a cleaner
        // that follows redirects reports later and is held until then.
        if (url) {
            std::shared_ptr<TavoITunesURLCleaner> cleaner = TavoITunesURLCleaner::create(*url, this);
            if (cleaner->isFollowing())
                m_cleaners.insert(std::move(cleaner));
        }
    } else if (action == QLatin1String("url")) {
        launchWebClick(url);
    } else if (action == QLatin1String("canvas")) {
        displayCanvasWithURL(url, ad);
    } else if (action == QLatin1String("call")) {
        // The alert takes the link's own text: as a URL, "tel://NUMBER" has
        // its number read as a host name. Both alerts keep themselves alive.
        const std::optional<QString> link
            = url ? responseValue(response, u"redirect_url")->toString() : std::optional<QString>();
        if (const auto alert = TavoClickToCallAlert::initWithPhoneNumber(link, acquisitionURL(response)))
            alert->showOrCall();
    } else if (action == QLatin1String("contact")) {
        if (const auto alert = TavoClickToContactsAlert::initWithContact(responseValue(response, u"contact"),
                                                                          acquisitionURL(response)))
            alert->show();
    } else {
        openURL(url);
    }
}

void TavoController::launchWebClick(const std::optional<QUrl>& url)
{
    displayEmbeddedBrowserWithURL(url);
}

void TavoController::displayEmbeddedBrowserWithURL(const std::optional<QUrl>& url)
{
    if (!m_view)
        return;
    m_browserController = std::make_shared<TavoBrowserController>();
    m_browserController->presentBrowserFromView(*m_view, url, m_delegate);
}

void TavoController::displayCanvasWithURL(const std::optional<QUrl>& url, TavoAd& ad)
{
    if (!url || !m_view) {
        qCInfo(lcTavoLanding).noquote() << QStringLiteral("No canvas URL in click response.");
        return;
    }
    m_canvasController = std::make_shared<TavoCanvasController>();
    m_canvasController->presentCanvasFromView(*m_view, *url, ad.userString().value_or(QString()), m_delegate);
}

void TavoController::displaySearchWithAd(TavoAd& ad, const std::optional<QString>& placeholderText,
                                         const std::optional<QString>& webpageURL)
{
    if (!m_view)
        return;
    m_searchController = std::make_shared<TavoSearchViewController>();
    m_searchController->setSearchBarHeight(m_view->bounds().height());
    m_searchController->setTileImage(ad.userImage());
    m_searchController->setPlaceholderText(placeholderText);
    m_searchController->setWebpageURL(webpageURL);
    m_searchController->presentFromView(*m_view, ad.shared_from_this(), m_delegate);
}

void TavoController::cleaner(TavoITunesURLCleaner& cleaner, const QUrl& didGenerateURL)
{
    openURL(didGenerateURL);
    m_cleaners.erase(cleaner.shared_from_this());
}

void TavoController::openURL(const std::optional<QUrl>& url)
{
    if (url)
        Application::sharedApplication().openURL(*url);
}
