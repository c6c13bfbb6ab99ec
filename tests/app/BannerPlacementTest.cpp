/*
 * Checks how the sound board's controller places the ad bar and keeps it fresh. It covers where
 * the banner sits once the first ad arrives, the repeating one-minute refresh timer, and what a
 * failed first ad leaves behind. Replies come from AdViewTest's fixture server and time from its
 * manual clock. advance moves the clock and then drains posted run-loop work, so that timers which
 * came due have acted before a check. The controller gets a 320 by 480 view, and the helpers reach
 * through the ad view to its internal controller to read the banner on screen.
 */
#include "Classes/Boing_ViewController.h"

#include "ads/AdViewTest.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "tavo/ads/TavoController.h"
#include "tavo/ads/TavoViewInternal.h"
#include "tavo/banner/TavoSingleAdView.h"

using namespace testing;

namespace {

// The sound board's controller as the ad component's publisher, against the
// fixture server on the manual clock.
class BannerPlacementTest : public AdViewTest {
protected:
    BannerPlacementTest() { controller.setView(std::make_unique<View>(QRectF(0, 0, 320, 480))); }

    bool waitForPlacement()
    {
        // The ad view counts as placed once it has a superview, which happens only after an ad
        // arrives.
        return waitFor([&] { return controller.tavoAd() && controller.tavoAd()->superview(); });
    }
    TavoController& adController() const
    {
        // Requires tavoAd() to be non-null and to be a TavoViewInternal for this cast.
        return *static_cast<TavoViewInternal*>(controller.tavoAd())->controller();
    }
    QString bannerText() const
    {
        TavoSingleAdView* banner = adController().bannerOnScreen();
        // Returns "(none)" when nothing is on screen, so a wait for a given text simply keeps
        // polling.
        return banner ? banner->ad()->text().value_or(QString()) : QStringLiteral("(none)");
    }
    void advance(double seconds)
    {
        clock.advance(seconds);
        RunLoop::drainPosted();
    }

    Boing_ViewController controller;
};

TEST_F(BannerPlacementTest, TheFirstAdPutsTheBannerAlongTheBottomAndStartsAMinuteTimer)
{
    serveReply(textReply("First"));
    controller.loadTavoBar();
    ASSERT_TRUE(controller.tavoAd());
    // Before placement the view is 48 high. Once placed it is 44 high at y 436, which is 480 - 44,
    // along the bottom of the view.
    EXPECT_EQ(controller.tavoAd()->frame(), QRectF(0, 0, 320, 48));
    EXPECT_EQ(controller.tavoAd()->superview(), nullptr) << "not shown before an ad arrives";
    EXPECT_FALSE(controller.refreshTimer());

    ASSERT_TRUE(waitForPlacement());
    TavoView* adView = controller.tavoAd();
    EXPECT_EQ(adView->superview(), controller.view());
    EXPECT_EQ(controller.view()->subviews().back(), adView) << "in front";
    EXPECT_EQ(adView->frame(), QRectF(0, 436, 320, 44));
    ASSERT_TRUE(adController().bannerOnScreen());
    EXPECT_EQ(adController().bannerOnScreen()->frame(), QRectF(0, 0, 320, 44)) << "the banner takes the placed size";
    const std::shared_ptr<Timer> timer = controller.refreshTimer();
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isValid());
    EXPECT_EQ(timer->interval(), 60.0);
    EXPECT_TRUE(timer->repeats());

    // The publisher's answers: its id, no location, red banners with white text.
    const HttpFixtureServer::Request request = server.requests().at(0);
    EXPECT_THAT(request.query, HasSubstr("s=a3f07c19e52b846"));
    EXPECT_THAT(request.query, Not(HasSubstr("d[coord]")));
    const QImage image = adController().bannerOnScreen()->renderToImage();
    EXPECT_EQ(image.pixelColor(47, 43), QColor(255, 0, 0));
    EXPECT_EQ(adController().currentlyDisplayedAd()->textColor(), Color::whiteColor());

    // Another arrival replaces the timer: still one refresh a minute.
    controller.didReceiveAd(*adView);
    EXPECT_FALSE(timer->isValid());
    ASSERT_TRUE(controller.refreshTimer());
    EXPECT_NE(controller.refreshTimer(), timer);
    EXPECT_EQ(controller.view()->subviews(), std::vector<View*>{adView});
    serveReply(textReply("Second"));
    advance(60);
    EXPECT_TRUE(adController().loadingAd()) << "the new timer runs";
    ASSERT_TRUE(waitFor([&] { return bannerText() == "Second"; }));
}

TEST_F(BannerPlacementTest, EveryMinuteAFreshAdFlipsIn)
{
    serveReply(textReply("First"));
    controller.loadTavoBar();
    ASSERT_TRUE(waitForPlacement());
    double due = 0;
    for (const QString text : {"Second", "Third"}) {
        serveReply(textReply(text));
        due += 60;
        // due is 60 and then 120 seconds. Advancing to 0.1 seconds short of it must start no load,
        // and the last 0.1 seconds must start one.
        advance(due - 0.1 - clock.now());
        EXPECT_EQ(adController().loadingAd(), nullptr);
        advance(0.1);
        ASSERT_TRUE(adController().loadingAd()) << text.toStdString();
        ASSERT_TRUE(waitFor([&] { return bannerText() == text; }));
        advance(1); // the flip
    }
    // The first load plus one refresh for each of the two rounds.
    EXPECT_EQ(adRequestCount(), 3);
    EXPECT_EQ(controller.tavoAd()->frame(), QRectF(0, 436, 320, 44));
}

TEST_F(BannerPlacementTest, AFailedFirstAdLeavesNoBannerNoTimerAndNoMoreRequests)
{
    // A 500 reply fails the first ad. The controller then drops its ad view, adds no subview and
    // starts no timer, and five minutes later there has still been only the one request.
    serveReply("no", 500);
    controller.loadTavoBar();
    ASSERT_TRUE(waitFor([&] { return !controller.tavoAd(); }));
    EXPECT_TRUE(controller.view()->subviews().empty());
    EXPECT_FALSE(controller.refreshTimer());
    advance(300);
    EXPECT_EQ(adRequestCount(), 1);
}

} // namespace
