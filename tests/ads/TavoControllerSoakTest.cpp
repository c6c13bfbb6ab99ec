/*
 * Runs one ad view through a thousand fresh-ad cycles on the manual clock and checks that nothing
 * piles up. Each cycle keeps a weak pointer to the ad on screen, asks for a fresh ad, waits until
 * the controller stops loading it, and checks that it became the displayed ad. It then moves the
 * clock on by the minimum spacing so the flip finishes and the next request is allowed.
 * Afterwards, old ads, leaving banners, downloads, display links, clock timers and sockets must
 * all be back to a steady level.
 */
#include "AdViewTest.h"
#include "ViewPublisher.h"

#include "platform/animation/DisplayLink.h"
#include "platform/core/RunLoop.h"
#include "tavo/ads/TavoController.h"
#include "tavo/ads/TavoViewInternal.h"
#include "tavo/banner/TavoSingleAdView.h"

#include <QDir>
#include <QFileInfo>

using namespace testing;

namespace {

// The sockets this process has open.
int openSockets()
{
    int count = 0;
    // Counts entries under /proc/self/fd whose link target names a socket, so this only works
    // where that directory exists.
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // System is in the filter so that descriptor links whose targets are not regular files, such
    // as sockets, are listed too.
    for (const QFileInfo& entry : descriptors.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        count += entry.symLinkTarget().contains(QLatin1String("socket:")) ? 1 : 0;
    return count;
}

class TavoControllerSoakTest : public AdViewTest {
protected:
    // Drops the view first, while the publisher it reports to still exists.
    ~TavoControllerSoakTest() override { adView.reset(); }

    // Assumes every view made by requestAdWithDelegate is a TavoViewInternal, and dereferences the
    // controller it returns.
    TavoController& controller() const { return *static_cast<TavoViewInternal&>(*adView).controller(); }

    ViewPublisher viewPublisher;
    std::unique_ptr<TavoView> adView;
};

TEST_F(TavoControllerSoakTest, AThousandAdCyclesLeaveNoAdsBannersDownloadsOrSocketsBehind)
{
    constexpr int cycles = 1000;
    // The socket baseline is taken after this many cycles, so connections opened while the pool
    // first fills are not counted as leaks.
    constexpr int warmUp = 100;
    // The network stack keeps a few connections per host at most.
    constexpr int connectionPool = 6;

    serveReply(textReply("Ad"));
    adView = TavoView::requestAdWithDelegate(&viewPublisher);
    // Cycling starts only once the first ad has been announced.
    ASSERT_TRUE(waitFor([&] { return viewPublisher.received == 1; }));
    std::vector<std::weak_ptr<TavoAd>> shown;
    int socketsAfterWarmUp = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        // Held weakly so the test itself never keeps an old ad alive.
        shown.push_back(controller().currentlyDisplayedAd());
        adView->requestFreshAd();
        const std::shared_ptr<TavoAd> loading = controller().loadingAd();
        // A loading ad must exist right away, because the previous cycle already advanced the
        // clock past the spacing.
        ASSERT_TRUE(loading) << "cycle " << cycle;
        // The controller clears or replaces loadingAd when the load ends, so a change marks the
        // end of the load.
        ASSERT_TRUE(waitFor([&] { return controller().loadingAd() != loading; })) << "cycle " << cycle;
        ASSERT_EQ(controller().currentlyDisplayedAd(), loading) << "cycle " << cycle;
        clock.advance(TavoController::minimumFreshAdInterval); // the flip ends, the spacing passes
        RunLoop::drainPosted();
        if (cycle == warmUp)
            socketsAfterWarmUp = openSockets();
    }

    // With 1000 cycles this expects 1001 requests: the first ad plus one for each cycle.
    EXPECT_EQ(adRequestCount(), cycles + 1) << "one request an ad, none left over";
    EXPECT_EQ(controller().currentlyDisplayedAd()->activeDownloadCount(), 0u);
    // Every ad shown in an earlier cycle must have been freed.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const auto& ad) { return !ad.expired(); }), 0);
    EXPECT_EQ(adView->subviews().size(), 1u);
    EXPECT_EQ(controller().leavingBannerCount(), 0u);
    EXPECT_EQ(DisplayLink::runningCount(), 0u);
    EXPECT_EQ(clock.pendingCount(), 0u);
    // Sockets may grow past the warm-up count only by the size of one connection pool.
    EXPECT_LE(openSockets(), socketsAfterWarmUp + connectionPool);
    EXPECT_EQ(viewPublisher.received, 1);
}

} // namespace
