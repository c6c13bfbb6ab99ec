/*
 * Tests TavoController through a single TavoView served by the fixture server on the manual clock.
 * The tests cover the first request made at creation, the 30-second spacing of fresh ads, the flip
 * that holds the old banner until it ends, banner kinds from the factory, failed and abandoned
 * loads, publishers dropping the view inside a callback, and click handling. The helpers serve a
 * reply and make the view (showFirstAd), try for a fresh ad and report whether one started
 * (refresh), and move the clock while running whatever was posted (advance).
 */
#include "AdViewTest.h"
#include "ViewPublisher.h"

#include "platform/view/Application.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "service/QtPrinters.h"
#include "tavo/ads/TavoController.h"
#include "tavo/ads/TavoViewInternal.h"
#include "tavo/banner/TavoOldSchoolSingleAdView.h"
#include "tavo/banner/TavoSingleAdView.h"

#include <QPointer>

using namespace testing;

namespace {

// One ad view against the fixture server, on the manual clock.
class TavoControllerTest : public AdViewTest {
protected:
    // The view goes before the publisher it holds as delegate.
    ~TavoControllerTest() override { adView.reset(); }

    void makeView() { adView = TavoView::requestAdWithDelegate(&viewPublisher); }
    std::shared_ptr<TavoController> controller() const
    {
        // Returns null once a test has dropped the view, so callers must not assume a controller
        // exists.
        return adView ? static_cast<TavoViewInternal&>(*adView).controller() : nullptr;
    }
    // Makes the view with reply as its first ad and waits for the outcome.
    void showFirstAd(const QByteArray& reply, int status = 200)
    {
        serveReply(reply, status);
        makeView();
        // outcomes() counts either a received or a failed ad, so this waits for whichever comes
        // first.
        ASSERT_TRUE(waitFor([&] { return viewPublisher.outcomes() > 0; }));
    }
    // Asks for a fresh ad; when one is requested, waits until it has loaded
    // or failed. Whether one was requested.
    bool refresh()
    {
        const std::shared_ptr<TavoAd> before = controller()->loadingAd();
        adView->requestFreshAd();
        const std::shared_ptr<TavoAd> loading = controller()->loadingAd();
        // No loading ad, or the same one as before, means the request was refused, for example by
        // the spacing or by a picture banner.
        if (!loading || loading == before)
            return false;
        // The controller replaces or clears loadingAd when that ad loads or fails.
        EXPECT_TRUE(waitFor([&] { return controller()->loadingAd() != loading; }));
        return true;
    }
    QString bannerText() const
    {
        TavoSingleAdView* banner = controller()->bannerOnScreen();
        // Gives "(none)" when there is no banner or it has no ad, and an empty string when the ad
        // has no text.
        return banner && banner->ad() ? banner->ad()->text().value_or(QString()) : QStringLiteral("(none)");
    }
    // Advances the clock and lets what falls due finish.
    void advance(double seconds)
    {
        clock.advance(seconds);
        // Draining lets work posted by timers that fell due, such as flip ends, actually run.
        RunLoop::drainPosted();
    }

    ViewPublisher viewPublisher;
    std::unique_ptr<TavoView> adView;
};

TEST_F(TavoControllerTest, TheViewIsMadeWithItsFirstRequestUnderWayAndAFreshAdMayFollowAtOnce)
{
    EXPECT_EQ(TavoView::version(), "20090617");
    serveReply(textReply("First"));
    makeView();
    // With no frame set by the publisher, the view starts at 320 by 48.
    EXPECT_EQ(adView->frame(), QRectF(0, 0, 320, 48));
    EXPECT_TRUE(adView->backgroundColor().isClear());
    EXPECT_FALSE(adView->autoresizingMask() & (View::FlexibleWidth | View::FlexibleHeight));
    const std::shared_ptr<TavoAd> first = controller()->currentlyDisplayedAd();
    ASSERT_TRUE(first);
    // The request is sent during creation, so it is already on its way when the view is returned.
    EXPECT_EQ(first->state(), TavoAd::State::RequestSent) << "the request left before the view was shown";
    EXPECT_EQ(first->delegate(), &viewPublisher);

    // The first ad does not start the 30 seconds: a fresh one may load beside it.
    adView->requestFreshAd();
    const std::shared_ptr<TavoAd> second = controller()->loadingAd();
    ASSERT_TRUE(second);
    adView->requestFreshAd();
    EXPECT_EQ(controller()->loadingAd(), second) << "a second one within 30 seconds is refused";
}

TEST_F(TavoControllerTest, TheFirstAdIsAnnouncedOnceAndShownAtTheSizeThePublisherGaveTheView)
{
    viewPublisher.onReceive = [&](TavoView& view) {
        EXPECT_EQ(&view, adView.get());
        // The publisher sets the frame before any banner exists, so the banner is made at the new
        // size, 320 by 44 at the view's own origin.
        EXPECT_TRUE(view.subviews().empty()) << "the banner is made after the call";
        view.setFrame(QRectF(0, 436, 320, 44));
    };
    showFirstAd(textReply("First"));
    EXPECT_EQ(viewPublisher.received, 1);
    EXPECT_EQ(viewPublisher.failed, 0);
    TavoSingleAdView* banner = controller()->bannerOnScreen();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->frame(), QRectF(0, 0, 320, 44));
    EXPECT_EQ(banner->ad(), controller()->currentlyDisplayedAd());
    EXPECT_EQ(banner->controller(), controller());
    EXPECT_EQ(adView->subviews().size(), 1u);
    EXPECT_EQ(controller()->adSize(), QSizeF(320, 44));

    serveReply(textReply("Second"));
    ASSERT_TRUE(refresh());
    EXPECT_EQ(bannerText(), "Second");
    // Later ads replace the banner without telling the publisher again.
    EXPECT_EQ(viewPublisher.received, 1) << "the publisher hears of the first ad only";
}

TEST_F(TavoControllerTest, FreshAdsAreSpacedThirtySecondsApartOnTheClock)
{
    showFirstAd(textReply("First"));
    serveReply(textReply("Second"));
    ASSERT_TRUE(refresh());
    const Date asked = *controller()->lastRequestForFreshAd();

    // At 29.9 seconds the spacing has not passed: refresh is refused, the date stays, and only the
    // first and second requests reached the server.
    advance(29.9);
    serveReply(textReply("Third"));
    EXPECT_FALSE(refresh());
    EXPECT_EQ(controller()->lastRequestForFreshAd(), asked) << "a refused request does not move the date";
    EXPECT_EQ(adRequestCount(), 2);

    // Once a further 0.1 second has passed, 30 seconds in all, the request goes and the date moves
    // to now.
    advance(0.1);
    EXPECT_TRUE(refresh());
    EXPECT_EQ(controller()->lastRequestForFreshAd(), Date::now());
    EXPECT_EQ(bannerText(), "Third");
    EXPECT_EQ(adRequestCount(), 3);
}

TEST_F(TavoControllerTest, AFullBannerPictureStaysButEachAllowedRequestRestartsTheThirtySeconds)
{
    showFirstAd(bannerReply());
    ASSERT_EQ(controller()->currentlyDisplayedAd()->medium(), TavoAd::mediumBannerImage);
    // Allowed because the first ad sets no date, but no load starts for a picture banner; the date
    // is still set to now.
    EXPECT_FALSE(refresh());
    EXPECT_EQ(controller()->lastRequestForFreshAd(), Date::now());
    advance(29.9);
    EXPECT_FALSE(refresh());
    // The refused request at 29.9 seconds leaves the date 29.9 seconds back.
    EXPECT_EQ(controller()->lastRequestForFreshAd(), Date::now().addingTimeInterval(-29.9));
    advance(0.1);
    EXPECT_FALSE(refresh());
    EXPECT_EQ(controller()->lastRequestForFreshAd(), Date::now());
    // No fresh request ever reached the server while the picture was shown.
    EXPECT_EQ(adRequestCount(), 1);
}

TEST_F(TavoControllerTest, AFreshAdFlipsInFromTheRightAndTheOldBannerIsHeldUntilTheFlipEnds)
{
    showFirstAd(textReply("First"));
    const std::weak_ptr<TavoAd> oldAd = controller()->currentlyDisplayedAd();
    const QPointer<TavoSingleAdView> oldBanner = controller()->bannerOnScreen();
    ASSERT_TRUE(oldBanner);

    serveReply(textReply("Second"));
    ASSERT_TRUE(refresh());
    TavoSingleAdView* newBanner = controller()->bannerOnScreen();
    ASSERT_TRUE(newBanner);
    EXPECT_NE(newBanner, oldBanner.data());
    EXPECT_EQ(newBanner->ad(), controller()->currentlyDisplayedAd());
    // Only the new banner is a subview; the old one is detached but kept in the leaving list.
    EXPECT_EQ(adView->subviews(), std::vector<View*>{newBanner});
    ASSERT_TRUE(oldBanner);
    EXPECT_EQ(oldBanner->superview(), nullptr);
    EXPECT_EQ(controller()->leavingBannerCount(), 1u);
    ASSERT_FALSE(oldAd.expired()) << "the leaving banner still shows it";
    // The leaving ad has lost its delegate, so it can no longer report to the publisher.
    EXPECT_EQ(oldAd.lock()->delegate(), nullptr);

    const std::optional<LayerState::Flip> flip = adView->layer()->presentation().flip;
    ASSERT_TRUE(flip);
    EXPECT_EQ(flip->direction, LayerState::Flip::Direction::FromRight);
    // The flip lasts between 0.69 and 0.71 seconds: the old banner survives the first step and is
    // freed by the second.
    advance(0.69);
    EXPECT_TRUE(oldBanner);
    advance(0.02);
    EXPECT_FALSE(oldBanner) << "released when the flip ended";
    EXPECT_TRUE(oldAd.expired());
    EXPECT_EQ(controller()->leavingBannerCount(), 0u);
    EXPECT_FALSE(adView->layer()->presentation().flip);
}

TEST_F(TavoControllerTest, EachKindOfAdIsShownByTheBannerRegisteredForIt)
{
    // A view registered for search ads replaces their own banner; then
    // that view shows them, and only them.
    serveReply(R"({"6":"url","jsonp_url":"/click","text":"Find a sound","18":"search","204":"/img/ad.png","20":1})");
    makeView();
    // Registered after the request leaves but before its answer is handled, since the wait comes
    // only afterwards.
    controller()->bannerFactory().registerKind(TavoBannerFactory::Kind::Search,
                                               [](const std::shared_ptr<TavoAd>& ad, const QRectF& frame) {
                                                   auto banner = std::make_unique<TavoSingleAdView>(frame);
                                                   banner->setAd(ad);
                                                   return banner;
                                               });
    ASSERT_TRUE(waitFor([&] { return viewPublisher.outcomes() > 0; }));
    TavoSingleAdView* search = controller()->bannerOnScreen();
    ASSERT_TRUE(search);
    // The registered maker returns a plain TavoSingleAdView, so the default old-school banner was
    // not used.
    EXPECT_FALSE(qobject_cast<TavoOldSchoolSingleAdView*>(search));
    EXPECT_EQ(search->ad(), controller()->currentlyDisplayedAd());
    EXPECT_EQ(search->controller(), controller());
    EXPECT_EQ(search->frame(), adView->bounds());

    serveReply(textReply("Boing Pro"));
    ASSERT_TRUE(refresh());
    // The text ad that follows is shown by the old-school banner again.
    EXPECT_TRUE(qobject_cast<TavoOldSchoolSingleAdView*>(controller()->bannerOnScreen()));
}

TEST_F(TavoControllerTest, FreshAdsThatFailOrAreAbandonedLeaveTheBannerAlone)
{
    showFirstAd(textReply("First"));
    serveReply("no", 500);
    ASSERT_TRUE(refresh());
    // The 500 answer ends the load with loadingAd cleared, and the failure is not reported to the
    // publisher (checked at the end).
    EXPECT_EQ(controller()->loadingAd(), nullptr);
    EXPECT_EQ(bannerText(), "First");

    // A slow ad is abandoned by the next allowed request: it goes at once
    // and cannot report.
    advance(30);
    // The held reply keeps the server from answering until release() is called.
    server.route("/ad_source.php", HttpFixtureServer::Reply(200, textReply("Slow")).held());
    adView->requestFreshAd();
    const std::weak_ptr<TavoAd> slow = controller()->loadingAd();
    // Three requests: the first ad, the failed one and the slow one.
    ASSERT_TRUE(waitFor([&] { return adRequestCount() == 3; }));
    advance(30);
    serveReply(textReply("Third"));
    ASSERT_TRUE(refresh());
    // Starting the next allowed request frees the slow ad at once.
    EXPECT_TRUE(slow.expired());
    // Letting the held answer go afterwards must not change the banner.
    server.release();
    EXPECT_EQ(bannerText(), "Third");
    EXPECT_EQ(viewPublisher.received, 1);
    EXPECT_EQ(viewPublisher.failed, 0);
}

TEST_F(TavoControllerTest, APublisherMayDropTheViewInsideEitherCall)
{
    struct Row {
        const char* name;
        bool fails;
    };
    for (const Row& row : {Row{"didFailToReceiveAd", true}, Row{"didReceiveAd", false}}) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh server state and fresh publisher counts.
        resetForNextRow();
        viewPublisher = ViewPublisher();
        std::weak_ptr<TavoController> gone;
        auto drop = [&](TavoView&) {
            // Takes a weak reference to the controller before the view that owns it goes.
            gone = controller();
            adView.reset();
        };
        (row.fails ? viewPublisher.onFail : viewPublisher.onReceive) = drop;
        if (row.fails)
            showFirstAd("no", 500);
        else
            showFirstAd(textReply("Dropped"));
        EXPECT_EQ(viewPublisher.outcomes(), 1);
        EXPECT_FALSE(adView);
        RunLoop::drainPosted();
        // The controller must survive the callback and be freed once posted work has run.
        EXPECT_TRUE(gone.expired()) << "the controller went with the view once the call was over";
    }
}

TEST_F(TavoControllerTest, ARequestThatCannotStartFailsTheFirstAdOnTheNextTurn)
{
    // Not an http address: the request fails before the view is returned.
    viewPublisher.endpoint = QStringLiteral("ftp://127.0.0.1/ad_source.php");
    makeView();
    // The failure is posted rather than called, because the publisher has not yet received its
    // view.
    EXPECT_EQ(viewPublisher.failed, 0) << "the publisher does not have its view yet";
    RunLoop::drainPosted();
    EXPECT_EQ(viewPublisher.failed, 1);
    EXPECT_EQ(controller()->currentlyDisplayedAd(), nullptr);
    // Draining again must not report the failure a second time.
    RunLoop::drainPosted();
    EXPECT_EQ(viewPublisher.failed, 1);
}

TEST_F(TavoControllerTest, ClicksReportThenFollowTheActionAndTheAnswer)
{
    server.redirect("/affiliate", "/store-page");
    server.route("/store-page", {200, "store"});
    const QString canvasLine = "No canvas URL in click response.";
    struct Row {
        int line;
        QString action;
        std::optional<QString> redirect;
        std::optional<QString> opened;
        std::optional<QString> logLine;
    };
    const Row rows[] = {
        // store links are cleaned onto the store's main host
        {__LINE__, "app", "http://127.0.0.3/app/boing?mt=8", "http://127.0.0.2/app/boing?mt=8", {}},
        {__LINE__, "itunes", server.url("/affiliate"), "http://127.0.0.2/affiliate", {}},
        // a store link wins over the web action
        {__LINE__, "url", "http://127.0.0.4/app/drums", "http://127.0.0.2/app/drums", {}},
        // (a web page opens the embedded browser: the landing tests)
        // a canvas opens in the canvas page (landing tests); without a URL nothing opens
        {__LINE__, "canvas", std::nullopt, std::nullopt, canvasLine},
        // this desktop's system version is past 2: the number is called at once
        {__LINE__, "call", "tel:5550100", "tel:5550100", {}},
        {__LINE__, "call", std::nullopt, std::nullopt, "No phone number in click response."},
        // the contact comes from the answer's "contact", not from the link
        {__LINE__, "contact", "http://example.test/contact", std::nullopt, "No contact information in click response."},
        {__LINE__, "sms", "sms:5550123", "sms:5550123", {}},
    };
    Application& application = Application::sharedApplication();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Drops the previous row's view before the fixture is reset.
        adView.reset();
        resetForNextRow();
        viewPublisher = ViewPublisher();
        if (row.redirect)
            serveClickRedirect(*row.redirect);
        else
            server.route("/click", {200, "{}"});
        showFirstAd(textReply("Ad", row.action));
        TavoSingleAdView* banner = controller()->bannerOnScreen();
        ASSERT_TRUE(banner);
        // Counts taken before the click, so each row checks only what its own click produced.
        const qsizetype openedBefore = application.openedURLs().size();
        const int clicksBefore = requestCount("/click");

        Log::Capture log;
        controller()->click(*banner);
        ASSERT_TRUE(waitFor([&] {
            // Waits until the clicked ad is Ready again and no cleaner is still running, so the
            // action and any logging are finished.
            return banner->ad()->state() == TavoAd::State::Ready && controller()->runningCleanerCount() == 0;
        }));
        EXPECT_EQ(requestCount("/click"), clicksBefore + 1);
        EXPECT_EQ(server.requests().back().method, "GET") << "a click without data";
        const QList<QUrl> opened = application.openedURLs().mid(openedBefore);
        if (row.opened)
            EXPECT_THAT(opened, ElementsAre(QUrl(*row.opened)));
        else
            EXPECT_THAT(opened, IsEmpty());
        if (row.logLine)
            EXPECT_TRUE(log.contains(*row.logLine)) << log.messages().join('\n').toStdString();
        else
            EXPECT_THAT(log.messages(), IsEmpty());
    }
}

TEST_F(TavoControllerTest, AClickAnsweredAfterItsBannerHasFlippedOutAndGoneStillRunsItsAction)
{
    showFirstAd(textReply("First", "sms"));
    const QPointer<TavoSingleAdView> first = controller()->bannerOnScreen();
    ASSERT_TRUE(first);
    const std::weak_ptr<TavoAd> clicked = first->ad();
    // The click answer is held so the banner can leave before it arrives.
    server.route("/click", HttpFixtureServer::Reply(200, R"({"redirect_url":"sms:5550123"})").held());
    controller()->click(*first);
    ASSERT_TRUE(waitFor([&] { return requestCount("/click") == 1; }));

    // The fresh ad flips in and the flip ends while the server still holds
    // the answer: the clicked ad's banner is gone, and nothing here holds the ad.
    serveReply(textReply("Second"));
    ASSERT_TRUE(refresh());
    TavoSingleAdView* second = controller()->bannerOnScreen();
    ASSERT_NE(second, first.data());
    // Moves past the flip's duration so the leaving banner is freed.
    advance(TavoController::newAdAnimationDuration + 0.1);
    ASSERT_FALSE(first) << "the flip has ended and the old banner is gone";
    EXPECT_EQ(controller()->leavingBannerCount(), 0u);

    Application& application = Application::sharedApplication();
    const qsizetype openedBefore = application.openedURLs().size();
    server.release();
    ASSERT_TRUE(waitFor([&] { return application.openedURLs().size() > openedBefore; }))
        << "the server counted the click: its action must run";
    EXPECT_THAT(application.openedURLs().mid(openedBefore), ElementsAre(QUrl("sms:5550123")));
    advance(2);
    // Handling the late answer must not touch the banner that is now on screen.
    EXPECT_TRUE(second->isUserInteractionEnabled()) << "the new banner's look is not touched";
    EXPECT_FALSE(second->isRemoveSpinnerRequested());
    EXPECT_EQ(second->spinner(), nullptr);
    RunLoop::drainPosted();
    // Once its answer has been handled, nothing keeps the clicked ad alive.
    EXPECT_TRUE(clicked.expired()) << "let go once its answer has been handled";
}

TEST_F(TavoControllerTest, AClickReportThatFailsAtOnceStillShowsThePulseAndSpinnerAndRestores)
{
    // A click address that is no http address fails inside the report.
    serveReply(QStringLiteral(R"({"6":"sms","jsonp_url":"ftp://127.0.0.1/click","text":"Ad","204":"/img/ad.png"})")
                   .toUtf8());
    makeView();
    ASSERT_TRUE(waitFor([&] { return viewPublisher.outcomes() > 0; }));
    TavoSingleAdView* banner = controller()->bannerOnScreen();
    ASSERT_TRUE(banner && banner->clickAnimationView());
    controller()->click(*banner);
    EXPECT_TRUE(banner->isAnimatingForClick());
    // Restoring the banner waits until the spinner has been removed.
    EXPECT_TRUE(banner->isRemoveSpinnerRequested()) << "the restore waits for the spinner";
    EXPECT_FALSE(banner->isUserInteractionEnabled());
    // At 0.8 seconds the spinner is still shown; after another 0.3 it is gone, interaction is back
    // and the pulse animation has been removed.
    advance(0.5 + 0.3);
    EXPECT_TRUE(banner->spinner());
    advance(0.3);
    EXPECT_FALSE(banner->spinner());
    EXPECT_TRUE(banner->isUserInteractionEnabled());
    EXPECT_FALSE(banner->clickAnimationView()->layer()->animationForKey(TavoSingleAdView::pulseAnimationKey));
}

} // namespace
