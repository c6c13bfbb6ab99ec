/*
 * Runs a rich ad end to end through an ad view. The fixture server answers the ad request with
 * markup, the view publisher places the received view at the bottom of a 320 x 480 window, and
 * each test checks the container built from that markup. The fixture serves a 40 x 40 red logo,
 * and richReply can point the logo at another path. showFirstAd must run before controller(),
 * which needs the view that showFirstAd sets. The tests cover drawing, animation start, the
 * impression pixel, click reports that carry element histories, and a failing asset.
 */
#include "ads/AdViewTest.h"
#include "ads/ViewPublisher.h"
#include "service/QtPrinters.h"

#include "json/CJSONDeserializer.h"
#include "platform/core/RunLoop.h"
#include "platform/view/Application.h"
#include "platform/view/Window.h"
#include "tavo/ads/TavoController.h"
#include "tavo/ads/TavoViewInternal.h"
#include "tavo/flex/TavoFlexAd.h"
#include "tavo/flex/TavoFlexAdContainerView.h"
#include "tavo/flex/TavoLabelView.h"

using namespace testing;

namespace {

// A rich ad from the fixture server as the first ad of an ad view placed
// at the bottom of a window.
class TavoFlexAdBannerTest : public AdViewTest {
protected:
    TavoFlexAdBannerTest()
    {
        window.makeKeyAndVisible();
        // Frames the received view at y 436, the last 44 points of the window, and hands it to the
        // window; adView is empty from then on.
        viewPublisher.onReceive = [this](TavoView& view) {
            view.setFrame(QRectF(0, 436, 320, 44));
            window.addSubview(adView.release());
        };
        server.route("/logo.png", {200, png(40, 40, Qt::red)});
    }
    ~TavoFlexAdBannerTest() override
    {
        // Runs only if an ad was requested. It waits for the displayed ad's downloads before the
        // window's first subview, the ad view, is taken out and destroyed.
        if (view)
            waitForDownloadsOf(controller()->currentlyDisplayedAd());
        std::unique_ptr<View> gone = window.subviews().empty() ? nullptr : window.subviews().front()->removeFromSuperview();
        // Destroys the ad view if it was never handed to the window.
        adView.reset();
    }

    // A reply whose markup has a grey background, the logo asset at (10, 2)
    // and a label fading in over one second.
    QByteArray richReply(const std::string& logoPath = "/logo.png") const
    {
        // The placeholders %1 to %3 become the fixture server's click, cpm and logo URLs.
        return QStringLiteral(R"({"6":"url","jsonp_url":"%1","cpm_url":"%2","markup":{
            "$":{"logo":{"u":"%3"}},
            "v":[{"t":"P","f":[0,0,320,44],"bgc":[0.5,0.5,0.5,1]},
                 {"t":"i","$":"logo","f":[10,2,40,40],"ut":"logo","cav":true},
                 {"t":"l","x":"Boing","f":[60,0,200,44],"a":[{"t":"B","kp":"opacity","vt":"F","d":1}]}]}})")
            .arg(server.url("/click"), server.url("/cpm"), server.url(logoPath))
            .toUtf8();
    }
    void showFirstAd(const QByteArray& reply)
    {
        serveReply(reply);
        adView = TavoView::requestAdWithDelegate(&viewPublisher);
        view = adView.get();
        // Waits until the publisher has seen an outcome, whether received or failed.
        ASSERT_TRUE(waitFor([&] { return viewPublisher.outcomes() > 0; }));
    }
    std::shared_ptr<TavoController> controller() const { return static_cast<TavoViewInternal*>(view)->controller(); }
    // Sends a began touch and an ended touch with id 7 at the same window point, which makes a
    // tap.
    void tap(QPointF point)
    {
        Application::sharedApplication().sendTouch(7, Touch::Phase::Began, point);
        Application::sharedApplication().sendTouch(7, Touch::Phase::Ended, point);
    }
    std::optional<HttpFixtureServer::Request> clickReport() const
    {
        for (const HttpFixtureServer::Request& request : server.requests()) {
            if (request.path == "/click")
                return request;
        }
        return std::nullopt;
    }

    Window window{QRectF(0, 0, 320, 480)};
    ViewPublisher viewPublisher;
    std::unique_ptr<TavoView> adView;
    TavoView* view = nullptr;
};

TEST_F(TavoFlexAdBannerTest, ARichAdIsShownAsItsContainerStartsAtTheFirstDrawAndClicksWithItsElementsHistory)
{
    showFirstAd(richReply());
    ASSERT_EQ(viewPublisher.received, 1);
    const std::shared_ptr<TavoAd> ad = controller()->currentlyDisplayedAd();
    auto* banner = qobject_cast<TavoFlexAdContainerView*>(controller()->bannerOnScreen());
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner, ad->flexAd()->containerView()) << "the flex ad's own container";
    EXPECT_EQ(banner->ad(), ad);
    EXPECT_EQ(banner->frame(), QRectF(0, 0, 320, 48)) << "built at the view's size while the ad loaded";
    ASSERT_EQ(banner->subviews().size(), 3u);
    auto* label = qobject_cast<TavoLabelView*>(banner->subviews()[2]);
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->layer()->hasAnimations()) << "nothing moves before the first draw";

    // The first draw shows the asset, starts the animation, fires the pixel.
    const QImage first = banner->renderToImage();
    // The logo spans x 10 to 50 and y 2 to 42, so (30, 22) is red. (5, 22) lies left of it on the
    // 0.5 grey background, which is 128 per channel.
    EXPECT_EQ(first.pixelColor(30, 22), QColor(Qt::red));
    EXPECT_EQ(first.pixelColor(5, 22), QColor(128, 128, 128));
    EXPECT_TRUE(label->layer()->hasAnimations());
    // A count of zero means the impression pixel's download has finished, after exactly one /cpm
    // request.
    ASSERT_TRUE(waitFor([&] { return ad->pixelDownloadCount() == 0; }));
    EXPECT_EQ(requestCount("/cpm"), 1);

    // Later draws start nothing again and fire no second pixel.
    clock.advance(2);
    // Two seconds on, the one-second fade is over; draining posted work lets it be taken off the
    // layer.
    RunLoop::drainPosted();
    EXPECT_FALSE(label->layer()->hasAnimations()) << "over and removed";
    (void)banner->renderToImage();
    EXPECT_FALSE(label->layer()->hasAnimations());
    EXPECT_EQ(ad->pixelDownloadCount(), 0u);
    EXPECT_EQ(requestCount("/cpm"), 1);

    // A tap on the logo reports the click with the container's and the logo's touches.
    tap(QPointF(30, 458));
    // The window point (30, 458) is (30, 22) in the banner placed at y 436, which is on the logo.
    // The report must hold a history for the container and one for the tagged logo, whose two
    // touches are the tap's begin and end.
    ASSERT_TRUE(waitFor([&] { return clickReport().has_value(); }));
    EXPECT_EQ(clickReport()->method, "POST");
    const std::optional<JSONValue> data = CJSONDeserializer::deserializer().deserializeAsDictionary(clickReport()->body);
    ASSERT_TRUE(data);
    const std::optional<JSONValue> interactions = data->value(u"interactions");
    ASSERT_TRUE(interactions);
    EXPECT_THAT(interactions->keys(), UnorderedElementsAre("container", "logo"));
    EXPECT_EQ(interactions->value(u"logo")->value(u"touches")->size(), 2);
}

// Without assets the flex ad reports inside its build: the ad must hold it by
// then, since the controller looks for its container at once.
TEST_F(TavoFlexAdBannerTest, ARichAdWithoutAssetsIsShownAsWell)
{
    // This markup has only a green background panel, with no assets and no cpm URL.
    showFirstAd(QStringLiteral(R"({"6":"url","jsonp_url":"%1","markup":{"v":[{"t":"P","bgc":[0,1,0,1]}]}})")
                    .arg(server.url("/click"))
                    .toUtf8());
    ASSERT_EQ(viewPublisher.received, 1);
    auto* banner = qobject_cast<TavoFlexAdContainerView*>(controller()->bannerOnScreen());
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->subviews().size(), 1u);
}

TEST_F(TavoFlexAdBannerTest, ARichAdWhoseAssetFailsIsNoAdAtAll)
{
    // No route serves /missing.png, so the asset fails. After one request for it, the ad counts as
    // failed and never reaches the screen.
    showFirstAd(richReply("/missing.png"));
    EXPECT_EQ(viewPublisher.failed, 1);
    EXPECT_EQ(viewPublisher.received, 0);
    EXPECT_FALSE(controller()->bannerOnScreen());
    EXPECT_EQ(requestCount("/missing.png"), 1);
}

} // namespace
