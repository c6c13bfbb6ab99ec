#pragma once

#include "TavoAdDelegate.h"
#include "TavoView.h"

#include "platform/core/Date.h"
#include "tavo/banner/TavoBannerDelegate.h"
#include "tavo/banner/TavoBannerFactory.h"
#include "tavo/service/TavoITunesURLCleanerDelegate.h"

#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>
#include <set>
#include <vector>

class TavoBrowserController;
class TavoCanvasController;
class TavoDelegate;
class TavoITunesURLCleaner;
class TavoSearchViewController;
class TavoSingleAdView;
class View;

// The brain behind one ad view: it owns the ad on screen and the ad
// loading, requests the first ad and fresh ones, puts each loaded ad into
// the ad view as a banner and swaps banners with a flip, tells the
// publisher of the first ad's arrival or failure (at most one of the two,
// once), and carries out clicks.
//
// Fresh ads: at most one every 30 seconds (read from the Clock), and none
// while a full-banner picture is shown (the 30 seconds start again all the
// same). A fresh ad loads beside the banner on screen; when it is ready the
// banners flip (0.7 s, from the right) and the old ad goes. An ad that is
// still loading when a newer one is asked for is abandoned: whatever it
// reports later is ignored.
//
// Banners are made by the banner factory, by the ad's kind. The controller
// keeps a pointer to the banner on screen; a banner flipping out is owned
// here until the flip has ended.
//
// Ownership: the ad view owns its controller (a shared_ptr, so that ads and
// banners can point back weakly); an ad whose click report is still out is
// held here until it is answered, even when its banner has gone; the
// controller points at the view and the publisher without owning them. The publisher may drop the ad view, and
// with it the controller, inside didReceiveAd() or didFailToReceiveAd():
// the controller keeps itself alive through the call and touches no view
// afterwards. Main thread only.
class TavoController : public TavoAdDelegate,
                       public TavoBannerDelegate,
                       public TavoITunesURLCleanerDelegate,
                       public std::enable_shared_from_this<TavoController> {
public:
    static constexpr double minimumFreshAdInterval = 30.0;
    static constexpr double newAdAnimationDuration = 0.7;
    static inline const QString newAdAnimationID = QStringLiteral("newTavoAd");

    static std::shared_ptr<TavoController> create();
    ~TavoController() override;
    TavoController(const TavoController&) = delete;
    TavoController& operator=(const TavoController&) = delete;

    TavoView* view() const { return m_view; }
    void setView(TavoView* view) { m_view = view; }
    TavoDelegate* delegate() const { return m_delegate; }
    void setDelegate(TavoDelegate* delegate) { m_delegate = delegate; }

    // Requests the view's first ad; called once, when the view is made.
    void startFirstAdRequest();
    // Requests a replacement ad, within the rules above.
    void requestFreshAd();

    const std::shared_ptr<TavoAd>& currentlyDisplayedAd() const { return m_currentlyDisplayedAd; }
    const std::shared_ptr<TavoAd>& loadingAd() const { return m_loadingAd; }
    const std::optional<Date>& lastRequestForFreshAd() const { return m_lastRequestForFreshAd; }
    // The banner in the view, if any.
    TavoSingleAdView* bannerOnScreen() const;
    // Banners flipped out whose flip has not ended yet.
    std::size_t leavingBannerCount() const { return m_leavingBanners.size(); }

    // A banner for ad, the size of the view's bounds, from the banner
    // factory; nothing when the ad's kind has no banner.
    std::unique_ptr<TavoSingleAdView> createSingleAdViewWithAd(const std::shared_ptr<TavoAd>& ad);
    TavoBannerFactory& bannerFactory() { return m_bannerFactory; }

    // TavoAdDelegate.
    QSizeF adSize() override;
    void adDidFailToLoad(TavoAd& ad) override;
    void adDidLoad(TavoAd& ad) override;
    void clickDidSucceed(TavoAd& ad, const std::optional<JSONValue>& response) override;
    void clickDidFail(TavoAd& ad) override;

    // TavoBannerDelegate: the banner's ad reports the click (with the
    // interaction data, when given) and the banner pulses.
    void click(TavoSingleAdView& view) override;
    void click(TavoSingleAdView& view, const JSONValue& data) override;
    void restoreAdAfterClickAnimationIfPossibleForAd(TavoAd& ad);

    // Landing pages. A web click opens the embedded browser, which replaces
    // the last one opened.
    void launchWebClick(const std::optional<QUrl>& url);
    void displayEmbeddedBrowserWithURL(const std::optional<QUrl>& url);
    const std::shared_ptr<TavoBrowserController>& browserController() const { return m_browserController; }
    // A canvas page for url with the ad's text as its title; replaces the
    // last one. Without a URL nothing opens.
    void displayCanvasWithURL(const std::optional<QUrl>& url, TavoAd& ad);
    const std::shared_ptr<TavoCanvasController>& canvasController() const { return m_canvasController; }
    // A search ad was tapped: opens a new search page for it.
    void displaySearchWithAd(TavoAd& ad, const std::optional<QString>& placeholderText,
                             const std::optional<QString>& webpageURL) override;
    // The last search page opened, if any.
    const std::shared_ptr<TavoSearchViewController>& searchController() const { return m_searchController; }

    // TavoITunesURLCleanerDelegate: opens the resolved store address.
    void cleaner(TavoITunesURLCleaner& cleaner, const QUrl& didGenerateURL) override;
    std::size_t runningCleanerCount() const { return m_cleaners.size(); }

private:
    TavoController() = default;

    // A new ad for the publisher, reporting here, with its request sent.
    // It is stored in slot before the request starts, so that a request
    // failing at once is reported as this slot's failure.
    void startAdInto(std::shared_ptr<TavoAd>& slot);
    void showFirstBanner();
    void swapInLoadingAd();
    void newAdAnimationDidStop(TavoSingleAdView* leaving);
    void firstAdDidFail();
    void dispatchClick(TavoSingleAdView& view, const std::optional<JSONValue>& data);
    void releaseClickedAd(TavoAd& ad);
    void clickActionDidFail(TavoAd& ad);
    void performClickAction(TavoAd& ad, const std::optional<JSONValue>& response);
    static void openURL(const std::optional<QUrl>& url);
    static void releaseAd(std::shared_ptr<TavoAd>& ad);

    QPointer<TavoView> m_view;
    TavoDelegate* m_delegate = nullptr;
    std::shared_ptr<TavoAd> m_currentlyDisplayedAd;
    std::shared_ptr<TavoAd> m_loadingAd;
    std::optional<Date> m_lastRequestForFreshAd;
    TavoBannerFactory m_bannerFactory;
    QPointer<TavoSingleAdView> m_bannerOnScreen;
    std::vector<std::unique_ptr<TavoSingleAdView>> m_leavingBanners;
    // Ads whose click report is still out, once for each report.
    std::multiset<std::shared_ptr<TavoAd>> m_adsReportingClicks;
    std::set<std::shared_ptr<TavoITunesURLCleaner>> m_cleaners;
    std::shared_ptr<TavoBrowserController> m_browserController;
    std::shared_ptr<TavoCanvasController> m_canvasController;
    bool m_startingFirstAd = false;
    std::shared_ptr<TavoSearchViewController> m_searchController;
};
