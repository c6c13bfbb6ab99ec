/*
 * Checks how an ad turns the server's JSON reply into a loaded ad or a failure, and what it then
 * downloads. Each test serves a reply through AdTest, makes an ad with the test's publisher and
 * waits. It then reads the reports counters, the ad's state and the paths the fixture server saw.
 * Table tests call resetForNextRow between rows and cache the browser icons again, so that
 * requestedPaths shows only the ad's own images. Other tests cover the URLs built for images and
 * action icons, pixel and click downloads and how they keep the ad alive, dropping an ad while its
 * reply is parsed, and the publisher's colours.
 */
#include "AdTest.h"

#include "json/CJSONDeserializer.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "service/QtPrinters.h"
#include "support/EventLoopWait.h"
#include "tavo/ads/TavoAdRequest.h"
#include "tavo/flex/TavoFlexAd.h"
#include "tavo/flex/TavoFlexAdContainerView.h"
#include "tavo/service/TavoImageCache.h"

#include <QImage>
#include <QRegularExpression>
#include <QUrl>

using namespace testing;

namespace {

using State = TavoAd::State;

class TavoAdReplyTest : public AdTest {
protected:
    TavoAdReplyTest()
    {
        // With the browser icons already cached, the ad request leaves at once. The action icons
        // are 20 x 20, so size checks can tell them apart from the 38 x 38 ad picture.
        cacheBrowserIcons();
        server.route("/img/ad.png", {200, png(38, 38, Qt::blue)});
        server.route("/banner.png", {200, png(320, 44, Qt::green)});
        for (const char* icon : {"url", "link", "app"})
            server.route(std::string("/static/iphone/img/") + icon + ".png", {200, png(20, 20, Qt::yellow)});
    }

    std::shared_ptr<TavoAd> loadAd(const QByteArray& reply)
    {
        serveReply(reply);
        auto ad = makeAd();
        requestAndWait(ad);
        return ad;
    }
    // The images fetched for the ad, in order.
    std::vector<std::string> imagePaths() const
    {
        // Keeps the server's order and drops the ad request and the browser icons. For example,
        // ["/ad_source.php", "/img/ad.png", "/static/iphone/img/url.png"] becomes the last two
        // paths.
        std::vector<std::string> paths;
        for (const std::string& path : requestedPaths()) {
            if (path != "/ad_source.php" && path.rfind("/static/iphone/browser/", 0) != 0)
                paths.push_back(path);
        }
        return paths;
    }
    QString bannerURL() const { return server.url("/banner.png"); }
};

TEST_F(TavoAdReplyTest, RepliesBecomeAdsOrFailures)
{
    // The action "url" and a relative click URL, which every row below either appends to or leaves
    // out on purpose.
    const QByteArray base = R"("6":"url","jsonp_url":"/click")";
    struct Row {
        int line;
        QByteArray reply;
        bool loads;
        int medium;
        std::vector<std::string> images;
        // True by default. Only the search row sets it false, because that icon is never fetched.
        bool hasActionImage = true;
    };
    const Row rows[] = {
        {__LINE__, "{" + base + R"(,"text":"Boing Pro: 200 more sounds","18":"link","204":"/img/ad.png"})", true, 0,
         {"/img/ad.png", "/static/iphone/img/link.png"}},
        // without "18" the icon is named after the action
        {__LINE__, "{" + base + R"(,"text":"Boing Pro","204":"/img/ad.png"})", true, 0,
         {"/img/ad.png", "/static/iphone/img/url.png"}},
        // "banner" wins over "204"; a banner needs no text
        {__LINE__, "{" + base + R"(,"banner":"BANNER","204":"/img/ad.png"})", true, 1,
         {"/banner.png", "/static/iphone/img/url.png"}},
        // "20" makes it a search ad whatever its image
        {__LINE__, "{" + base + R"(,"banner":"BANNER","204":"/img/ad.png","20":0})", true, 2,
         {"/banner.png", "/static/iphone/img/url.png"}},
        // the "search" icon is never fetched
        {__LINE__, "{" + base + R"(,"text":"Find a sound","18":"search","204":"/img/ad.png","20":"1"})", true, 2,
         {"/img/ad.png"}, false},
        {__LINE__, R"({"jsonp_url":"/click","text":"t","204":"/img/ad.png"})", false, 0, {}},   // no action
        {__LINE__, R"({"6":"url","text":"t","204":"/img/ad.png"})", false, 0, {}},              // no click URL
        {__LINE__, R"({"6":7,"jsonp_url":"/click","text":"t","204":"/img/ad.png"})", false, 0, {}}, // action no string
        {__LINE__, "{" + base + R"(,"text":"t"})", false, 0, {}},                                  // no image
        {__LINE__, "{" + base + R"(,"204":"/img/ad.png"})", false, 0, {}},                        // no text
        {__LINE__, "{" + base + R"(,"text":"t","18":null,"204":"/img/ad.png"})", false, 0, {}}, // "18" is no name
        {__LINE__, "{" + base + R"(,"text":"t","204":"/missing.png"})", false, 0,
         {"/missing.png", "/static/iphone/img/url.png"}},
        {__LINE__, "{" + base + R"(,"text":"t","204":"/ad_source.php"})", false, 0,
         {"/static/iphone/img/url.png"}}, // the image is no image (the server's reply text)
        {__LINE__, "{" + base + R"(,"text":"t","18":"gone","204":"/img/ad.png"})", false, 0,
         {"/img/ad.png", "/static/iphone/img/gone.png"}},
        {__LINE__, "[1, 2]", false, 0, {}},
        {__LINE__, "not json", false, 0, {}},
        {__LINE__, " {" + base + R"(,"text":"t","204":"/img/ad.png"})", false, 0, {}}, // must start at byte 0
        {__LINE__, "", false, 0, {}},
        // markup that is no object counts as absent
        {__LINE__, "{" + base + R"(,"text":"t","204":"/img/ad.png","markup":"<b>"})", true, 0,
         {"/img/ad.png", "/static/iphone/img/url.png"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // resetForNextRow empties the image cache, browser icons included, so they must be cached
        // again. Otherwise each row would first fetch them and show them in the request log.
        resetForNextRow();
        cacheBrowserIcons();
        QByteArray reply = row.reply;
        // The banner field takes a full URL, so the placeholder becomes the fixture server's
        // address. "204" stays a path on the static-content host.
        reply.replace("BANNER", bannerURL().toUtf8());
        auto ad = loadAd(reply);
        EXPECT_EQ(reports->loads, row.loads ? 1 : 0);
        EXPECT_EQ(reports->failures, row.loads ? 0 : 1);
        EXPECT_EQ(ad->state(), row.loads ? State::Ready : State::Failed);
        EXPECT_EQ(ad->readyForDisplay(), row.loads);
        std::vector<std::string> images = imagePaths();
        std::vector<std::string> expected = row.images;
        // The picture and the icon download side by side and may reach the server in either order.
        // std::includes below also needs both ranges sorted.
        std::sort(images.begin(), images.end());
        std::sort(expected.begin(), expected.end());
        if (row.loads) {
            EXPECT_EQ(images, expected);
        } else {
            // A failing download cancels its sibling, which the server may or
            // may not have seen by then: nothing beyond the expected is fetched.
            EXPECT_TRUE(std::includes(expected.begin(), expected.end(), images.begin(), images.end()))
                << testing::PrintToString(images);
        }
        // Whether it loaded or failed, the ad has no download left running.
        EXPECT_EQ(ad->activeDownloadCount(), 0u);
        if (row.loads) {
            EXPECT_EQ(ad->medium(), row.medium);
            EXPECT_FALSE(ad->userImage().isNull());
            EXPECT_EQ(ad->actionImage().isNull(), !row.hasActionImage);
        }
    }
}

TEST_F(TavoAdReplyTest, FieldsAreTakenFromTheReply)
{
    auto ad = loadAd(R"({"text":"Boing Pro: 200 more sounds","6":"canvas","18":"link","8":"Boing Pro",)"
                     R"("jsonp_url":"http://x.test/c","suggestion_url":"http://x.test/s","21":"Find a sound",)"
                     R"("22":"http://x.test/help","204":"/img/ad.png","cpm_url":"http://x.test/p",)"
                     R"("tracking_pixel":""})");
    ASSERT_EQ(reports->loads, 1);
    EXPECT_EQ(ad->text(), "Boing Pro: 200 more sounds");
    EXPECT_EQ(ad->action(), "canvas");
    EXPECT_EQ(ad->reply().actionImageName(), "link");
    EXPECT_EQ(ad->userString(), "Boing Pro");
    EXPECT_EQ(ad->reply().jsonpUrl(), "http://x.test/c");
    EXPECT_EQ(ad->suggestionUrl(), "http://x.test/s");
    EXPECT_EQ(ad->searchPlaceholder(), "Find a sound");
    EXPECT_EQ(ad->searchHelpURL(), "http://x.test/help");
    EXPECT_EQ(ad->reply().accountingPixelUrl(), "http://x.test/p");
    EXPECT_EQ(ad->reply().trackingPixelUrl(), std::nullopt) << "an empty pixel URL is none";
    EXPECT_EQ(ad->userImage().size(), QSizeF(38, 38));
    EXPECT_EQ(ad->actionImage().size(), QSizeF(20, 20));
    // The icon is cached under its "18" name ("link"), not under the action "canvas".
    EXPECT_TRUE(TavoImageCache::sharedCache().imageIsInCache(QStringLiteral("link")));

    // The address in the description changes from run to run, hence the hex pattern. The escaped
    // braces and parentheses match "{()}" literally.
    EXPECT_THAT(ad->description().toStdString(),
                MatchesRegex("<TavoAd 0x[0-9a-f]+: 'Boing Pro: 200 more sounds', 'canvas', <Image 38x38>, "
                             "<Image 20x20>, \\{\\(\\)\\}>"));
}

TEST_F(TavoAdReplyTest, ACachedActionIconIsNotFetchedAgain)
{
    const QByteArray reply = R"({"6":"app","jsonp_url":"/click","text":"Boing Pro","204":"/img/ad.png"})";
    loadAd(reply);
    EXPECT_THAT(imagePaths(), UnorderedElementsAre("/img/ad.png", "/static/iphone/img/app.png"));
    resetForNextRow();
    cacheBrowserIcons();
    // A 20 x 20 icon stored under the action's name takes the place of the download, so only the
    // picture is asked for.
    TavoImageCache::sharedCache().storeImage(QImage::fromData(png(20, 20)), QStringLiteral("app"));
    auto second = loadAd(reply);
    EXPECT_THAT(imagePaths(), ElementsAre("/img/ad.png"));
    // resetForNextRow cleared the reports, so this 1 is the second load alone.
    EXPECT_EQ(reports->loads, 1);
    EXPECT_EQ(second->actionImage().size(), QSizeF(20, 20));
}

// A reply with markup is a rich ad: its views are built from the markup and
// none of the classic ad's images is fetched, even when the reply names them.
TEST_F(TavoAdReplyTest, AReplyWithMarkupBecomesARichAdBuiltAtTheViewsSize)
{
    auto ad = loadAd(R"({"6":"url","jsonp_url":"/click","text":"t","204":"/img/ad.png","markup":{"v":[{"t":"P"}]}})");
    EXPECT_EQ(reports->loads, 1);
    EXPECT_EQ(ad->state(), State::Ready);
    EXPECT_THAT(imagePaths(), IsEmpty());
    ASSERT_TRUE(ad->flexAd());
    ASSERT_TRUE(ad->flexAd()->containerView());
    EXPECT_EQ(ad->flexAd()->containerView()->frame(), QRectF(0, 0, 320, 44));
    // One subview, matching the single entry of "v".
    EXPECT_EQ(ad->flexAd()->containerView()->subviews().size(), 1u);

    resetForNextRow();
    cacheBrowserIcons();
    // The reply has no text or image, but it still has to fail because of the markup.
    auto malformed = loadAd(R"({"6":"url","jsonp_url":"/click","markup":{"$":[]}})");
    EXPECT_EQ(reports->failures, 1) << "a rich ad that cannot be built fails the ad";
    EXPECT_EQ(malformed->state(), State::Failed);
}

TEST_F(TavoAdReplyTest, ImagePathsStayOnTheStaticContentHost)
{
    // Only the host and port of the fixture server are used, to check that no row moves the URL
    // elsewhere.
    const QUrl base(server.url(""));
    struct Row {
        int line;
        QString path;
        QString expectedPath;
    };
    // In each row the path begins with "/". Text that could otherwise be read as user info, a host
    // or a scheme stays inside the path. The query is kept apart from the path and the fragment is
    // dropped.
    const Row rows[] = {
        {__LINE__, "/img/ad.png", "/img/ad.png"},
        {__LINE__, "img/ad.png", "/img/ad.png"},
        {__LINE__, "@evil.test/x", "/@evil.test/x"},   // glued to the host it would name another host
        {__LINE__, ":1@evil.test/x", "/:1@evil.test/x"},
        {__LINE__, "//evil.test/x", "//evil.test/x"},
        {__LINE__, "http://evil.test/x", "/http://evil.test/x"},
        {__LINE__, "/a b.png?size=2#top", "/a%20b.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const QUrl url(TavoAdRequest::staticContentURLForPath(row.path));
        EXPECT_EQ(url.scheme(), "http");
        EXPECT_EQ(url.host(), base.host());
        EXPECT_EQ(url.port(), base.port());
        // An empty user info shows that the "@" and ":1@" rows did not turn into credentials.
        EXPECT_EQ(url.userInfo(), "");
        EXPECT_EQ(url.path(QUrl::FullyEncoded), row.expectedPath);
    }
    EXPECT_EQ(QUrl(TavoAdRequest::staticContentURLForPath("/a b.png?size=2#top")).query(), "size=2");

    // The whole way: the image is asked of the static-content host.
    server.route("/@evil.test/x", {200, png(38, 38)});
    loadAd(R"({"6":"url","jsonp_url":"/c","text":"Boing Pro","204":"@evil.test/x"})");
    EXPECT_EQ(reports->loads, 1);
    EXPECT_THAT(imagePaths(), Contains("/@evil.test/x"));
}

TEST_F(TavoAdReplyTest, ActionIconNamesStayOneSegmentInTheIconFolder)
{
    const QString folder = server.url("/static/iphone/img/");
    struct Row {
        int line;
        QString name;
        QString segment;
    };
    // Each name ends up as one segment. "/", "?", "#" and "%" are percent-encoded, so "..%2Fx"
    // becomes "..%252Fx". A bare ".." is left alone, because "...png" is an ordinary file name.
    const Row rows[] = {
        {__LINE__, "url", "url"},
        {__LINE__, "../../x", "..%2F..%2Fx"}, // pasted, it asks for /x.png
        {__LINE__, "a/b", "a%2Fb"},           // a sub-folder
        {__LINE__, "x?y=1", "x%3Fy%3D1"},     // a query, and ".png" lost
        {__LINE__, "x#y", "x%23y"},           // a fragment
        {__LINE__, "..%2Fx", "..%252Fx"},     // "../x" on a server that decodes paths
        {__LINE__, "..", ".."},               // "...png" is no dot segment
        {__LINE__, QString::fromUtf8("café 1"), "caf%C3%A9%201"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const QString url = TavoAdRequest::actionIconURL(row.name);
        EXPECT_EQ(url, folder + row.segment + ".png");
        EXPECT_EQ(QUrl(url).path(QUrl::FullyEncoded), "/static/iphone/img/" + row.segment + ".png");
    }

    // The whole way: the server is asked for one segment in the folder.
    loadAd(R"({"6":"url","jsonp_url":"/c","text":"t","18":"../../x","204":"/img/ad.png"})");
    // target is the raw request line, so the check sees the encoded form that arrived and not a
    // decoded path.
    const std::vector<HttpFixtureServer::Request> seen = server.requests();
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const HttpFixtureServer::Request& request) {
        return request.target == "/static/iphone/img/..%2F..%2Fx.png";
    }));
    // No route exists for that segment, so the icon's download fails and the ad fails with it.
    EXPECT_EQ(reports->failures, 1) << "the server has no such icon";
}

TEST_F(TavoAdReplyTest, PixelsAreFetchedOnceAndKeepTheAdAlive)
{
    // The accounting pixel's answer is held until server.release(), while the tracking pixel is
    // answered at once.
    server.route("/pixel/cpm", HttpFixtureServer::Reply(200, "x").held());
    server.route("/pixel/track", {200, "y"});
    QByteArray reply = R"({"6":"url","jsonp_url":"/c","banner":"BANNER","cpm_url":"CPM","tracking_pixel":"TRACK"})";
    reply.replace("BANNER", bannerURL().toUtf8())
        .replace("CPM", server.url("/pixel/cpm").toUtf8())
        .replace("TRACK", server.url("/pixel/track").toUtf8());
    auto ad = loadAd(reply);
    ASSERT_EQ(reports->loads, 1);
    ad->loadAccountingPixel();
    ad->loadAccountingPixel();
    EXPECT_EQ(ad->pixelDownloadCount(), 2u);

    const std::weak_ptr<TavoAd> weakAd = ad;
    // This drops the test's last reference. From now on only the running pixel downloads keep the
    // ad alive.
    ad.reset();
    // lock() is valid inside the wait, because the held accounting pixel still keeps the ad.
    ASSERT_TRUE(EventLoopWait::until([&] { return weakAd.lock()->pixelDownloadCount() == 1; }))
        << "the tracking pixel came back";
    EXPECT_FALSE(weakAd.expired()) << "the accounting pixel still loads";
    server.release();
    ASSERT_TRUE(EventLoopWait::until([&] {
        // Runs the posted callbacks, so that a finished download's hold on the ad can be released
        // and the weak pointer can expire.
        RunLoop::drainPosted();
        return weakAd.expired();
    })) << "let go once both pixels are done";

    const std::vector<std::string> paths = requestedPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/pixel/cpm"), 1);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/pixel/track"), 1);
}

TEST_F(TavoAdReplyTest, AnAdWithoutPixelsFetchesNone)
{
    auto ad = loadAd(R"({"6":"url","jsonp_url":"/c","text":"t","204":"/img/ad.png","cpm_url":""})");
    const std::size_t before = server.requestCount();
    ad->loadAccountingPixel();
    EXPECT_EQ(ad->pixelDownloadCount(), 0u);
    EXPECT_EQ(server.requestCount(), before);
}

TEST_F(TavoAdReplyTest, ClicksAreReportedAndAnswered)
{
    const JSONValue interactions = JSONValue::object({{"interactions", JSONValue::array({"0,120,22,0.512000"})}});
    struct Row {
        int line;
        std::optional<JSONValue> data;
        HttpFixtureServer::Reply answer;
        bool succeeds;
        std::optional<JSONValue> response;
    };
    // Without data the report is a GET with no body, and with data it is a POST of that JSON. An
    // answer of 200 that is not a JSON object still succeeds with no response. An empty body or a
    // 500 fails.
    const Row rows[] = {
        {__LINE__, std::nullopt, {200, R"({"redirect_url":"http://x.test/landing"})"}, true,
         JSONValue::object({{"redirect_url", "http://x.test/landing"}})},
        {__LINE__, interactions, {200, R"({"redirect_url":"sms:5550100"})"}, true,
         JSONValue::object({{"redirect_url", "sms:5550100"}})},
        {__LINE__, interactions, {200, "redirect somewhere"}, true, std::nullopt}, // no JSON object: no response
        {__LINE__, std::nullopt, {200, ""}, false, std::nullopt},                  // an empty answer fails
        {__LINE__, interactions, {500, "{}"}, false, std::nullopt},
    };
    QByteArray reply = R"({"6":"url","jsonp_url":"CLICK","text":"t","204":"/img/ad.png"})";
    auto ad = loadAd(reply.replace("CLICK", server.url("/click?id=7").toUtf8()));
    ASSERT_EQ(reports->loads, 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        server.route("/click", row.answer);
        // The reports are not reset between rows, so each row compares against counts taken before
        // its click.
        const std::size_t before = server.requestCount();
        const int successes = reports->clickSuccesses;
        const int failures = reports->clickFailures;
        ad->clickWithData(row.data);
        EXPECT_EQ(ad->state(), State::ReportingClick);
        EXPECT_TRUE(ad->readyForDisplay());
        // Waits until one more success or failure than before has arrived.
        ASSERT_TRUE(EventLoopWait::until([&] { return reports->clickOutcomes() > successes + failures; }));
        EXPECT_EQ(ad->state(), State::Ready);
        EXPECT_EQ(reports->clickSuccesses, successes + (row.succeeds ? 1 : 0));
        EXPECT_EQ(reports->clickFailures, failures + (row.succeeds ? 0 : 1));
        if (row.succeeds) {
            EXPECT_EQ(reports->clickResponse, row.response);
        }

        // The first request after the snapshot is taken to be this row's click report.
        const HttpFixtureServer::Request seen = server.requests().at(before);
        EXPECT_EQ(seen.path, "/click");
        EXPECT_EQ(seen.query, "id=7");
        EXPECT_EQ(seen.method, row.data ? "POST" : "GET");
        // The body is the compact JSON form of the interactions object.
        EXPECT_EQ(seen.body, row.data ? R"({"interactions":["0,120,22,0.512000"]})" : "");
    }
}

TEST_F(TavoAdReplyTest, EveryClickReportIsAnsweredAndLeavesTheRunningDownloads)
{
    // The second report is answered after the first has put the ad back to
    // Ready: it must still be handled, not left behind among the downloads.
    QByteArray reply = R"({"6":"url","jsonp_url":"CLICK","text":"t","204":"/img/ad.png"})";
    auto ad = loadAd(reply.replace("CLICK", server.url("/click").toUtf8()));
    ASSERT_EQ(reports->loads, 1);
    server.route("/click", {200, R"({"redirect_url":"http://x.test/landing"})"});
    ad->click();
    ad->click();
    // Each click starts its own report download, and the second does not replace the first.
    EXPECT_EQ(ad->activeDownloadCount(), 2u);
    ASSERT_TRUE(EventLoopWait::until([&] { return reports->clickOutcomes() == 2; }));
    EXPECT_EQ(reports->clickSuccesses, 2);
    EXPECT_EQ(ad->activeDownloadCount(), 0u);
    EXPECT_EQ(ad->state(), State::Ready);
}

TEST_F(TavoAdReplyTest, AnAdGoneWhileItsReplyIsParsedIsNotCalled)
{
    // A large reply keeps the parse thread busy long enough to drop the ad
    // after its download has ended and before the result comes back.
    const QByteArray padding(8 * 1024 * 1024, 'x');
    serveReply(R"({"6":"url","jsonp_url":"/c","text":"t","204":"/img/ad.png","padding":")" + padding + R"("})");
    auto ad = makeAd();
    const std::weak_ptr<TavoAd> weakAd = ad;
    ad->request();
    bool droppedWhileParsing = false;
    ASSERT_TRUE(EventLoopWait::until([&] {
        // RequestSent with no active download means the reply has arrived and is being parsed.
        // Dropping the ad there hits that window.
        if (ad && ad->state() == State::RequestSent && ad->activeDownloadCount() == 0) {
            ad.reset();
            droppedWhileParsing = true;
        }
        // The loop also ends if a result arrives first. In that case droppedWhileParsing stays
        // false and the next assertion fails.
        return !ad || reports->outcomes() > 0;
    }));
    ASSERT_TRUE(droppedWhileParsing);
    EXPECT_TRUE(weakAd.expired()) << "the parse holds no reference to the ad";
    // The parse result arrives and finds no ad; one more ad shows the turn went by.
    auto next = loadAd(R"({"6":"url","jsonp_url":"/c","text":"t","204":"/img/ad.png"})");
    // Only the next ad reported, so the dropped ad's parse result reached no one.
    EXPECT_EQ(reports->outcomes(), 1);
    EXPECT_EQ(next->state(), State::Ready);
}

TEST_F(TavoAdReplyTest, ColoursAndSpinnerComeFromThePublisherOrTheDefaults)
{
    auto ad = makeAd();
    // The defaults used when the publisher gives no colour or spinner.
    EXPECT_EQ(ad->backgroundColor(), Color::colorWithRed(0.443, 0.514, 0.631, 1.0));
    EXPECT_EQ(ad->textColor(), Color::whiteColor());
    EXPECT_EQ(ad->spinnerStyle(), TavoAd::spinnerStyleWhite);

    publisher.backgroundColor = Color::colorWithRed(1, 0, 0, 1);
    publisher.textColor = Color::blackColor();
    publisher.graySpinner = true;
    // The same ad picks up the publisher's new values, so they are read at each call and not fixed
    // when the ad is made.
    EXPECT_EQ(ad->backgroundColor(), Color::colorWithRed(1, 0, 0, 1));
    EXPECT_EQ(ad->textColor(), Color::blackColor());
    EXPECT_EQ(ad->spinnerStyle(), TavoAd::spinnerStyleGray);

    publisher.graySpinner = false;
    EXPECT_EQ(ad->spinnerStyle(), TavoAd::spinnerStyleWhite);
    ad->setDelegate(nullptr);
    // With no delegate, the colour falls back to the default even though the publisher still says
    // black.
    EXPECT_EQ(ad->textColor(), Color::whiteColor());
}

} // namespace
