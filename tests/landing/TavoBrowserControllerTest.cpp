/*
 * Tests the in-app browser that a banner click opens, first through its static rules (the route of
 * each URL, the alert message for each error code, the mail link) and then through full
 * presentations. The presentations run against an in-process ad server on a free port and, for
 * pages that must be held or shaped, a fixture server. The fixture starts the server's run loop on
 * its own thread and points the environment variables at it. It fills the image cache with
 * one-colour browser icons so a toolbar item's image can be told by one pixel, and shows a 320 by
 * 480 window with a banner view. Each test presents through present() or through the ad
 * controller's click, then polls the event loop for load state and title; the simulated clock
 * drives the takeover animations and the delayed release of the page. Teardown drops the browser,
 * advances past the release delay, then stops and joins the server.
 */
#include "tavo/landing/TavoBrowserController.h"

#include "AdNetworkRoutes.h"
#include "AdServer.h"

#include "ads/TestPublisher.h"
#include "service/ServiceTest.h"
#include "support/EventLoopWait.h"
#include "support/HttpFixtureServer.h"

#include "tavo/ads/TavoController.h"
#include "tavo/ads/TavoView.h"
#include "tavo/ads/TavoViewInternal.h"
#include "tavo/banner/TavoSingleAdView.h"
#include "tavo/service/TavoITunesURLCleaner.h"
#include "tavo/service/TavoImageCache.h"
#include "service/QtPrinters.h"

#include "platform/core/RunLoop.h"
#include "platform/view/Application.h"
#include "platform/view/AlertView.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/ScreenView.h"

#include <httplib.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTcpServer>

#include <thread>

#include <unistd.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {
using Route = TavoBrowserController::Route;
using SystemItem = BarButtonItem::SystemItem;

// Called in the fixture constructor, before any page is made; the root-only test later turns the
// sandbox back on through setEnvironment.
void allowTheEngineToRunAsRoot()
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
}

// The one colour each browser icon is drawn in for these tests.
QColor iconColour(const QString& name)
{
    // A function-local static built once; at() throws std::out_of_range for any name outside these
    // four, so an icon name from browserIcons() that is missing here fails the fixture
    // constructor.
    static const std::map<QString, QColor> colours = {
        {"back", Qt::red}, {"back_disable", Qt::darkRed}, {"forward", Qt::green}, {"forward_disable", Qt::darkGreen}};
    return colours.at(name);
}

// The alert on screen, if any.
AlertView* shownAlert()
{
    // Looks only at the direct subviews of each window and returns the first visible alert, or
    // nullptr when none is shown.
    for (Window* window : Application::sharedApplication().windows()) {
        for (View* view : window->subviews()) {
            if (auto* alert = qobject_cast<AlertView*>(view); alert && alert->isVisible())
                return alert;
        }
    }
    return nullptr;
}

// The browser over a banner in the application's window, against the
// reference ad server (serving its web ad only) and a fixture server for
// pages that misbehave. Browser icons of known colours are in the cache.
class TavoBrowserControllerTest : public ServiceTest {
protected:
    // The order is needed: the server must start and be running before the environment sends the
    // browser to it, and the icons must be cached before any browser builds its toolbar.
    TavoBrowserControllerTest()
        : m_adServer(serverOptions())
    {
        allowTheEngineToRunAsRoot();
        QString error;
        if (!m_adServer.start(&error))
            ADD_FAILURE() << error.toStdString();
        // run() blocks on this thread until stop() in the destructor; the lambda captures this, so
        // the fixture must outlive the thread, which join() in the destructor ensures.
        m_serverThread = std::thread([this] { m_adServer.run(); });
        // Answered once the server runs: stopping it before would leave it running.
        httplib::Client(adServerURL("").toStdString()).Get("/stats");
        setEnvironment("TAVO_AD_SERVER_URL", (adServerURL("/ad_source.php")).toUtf8());
        setEnvironment("TAVO_STATIC_URL", adServerURL("").toUtf8());
        // Each icon is a 20 by 20 image filled with a single colour, so colourOf() can tell which
        // icon a toolbar item shows by reading its centre pixel.
        for (const QString& name : TavoBrowserController::browserIcons()) {
            QImage icon(20, 20, QImage::Format_ARGB32);
            icon.fill(iconColour(name));
            TavoImageCache::sharedCache().storeBrowserIcon(icon, name);
        }
        // The banner spans the bottom 44 points of the 480-high window: 436 + 44 = 480.
        window.makeKeyAndVisible();
        banner = window.addSubview(std::make_unique<View>(QRectF(0, 436, 320, 44)));
    }
    ~TavoBrowserControllerTest() override
    {
        // The browser goes first; advancing the clock by the release delay then lets the page
        // release scheduled after Done run while the server still answers.
        browser.reset();
        clock.advance(TavoBrowserController::webViewReleaseDelay);
        // stop() must come before join(): the thread sits in run() and join() waits for it to
        // return.
        m_adServer.stop();
        m_serverThread.join();
    }

    static AdServer::Options serverOptions()
    {
        AdServer::Options options;
        // Port 0 lets the system pick a free port; adServerURL() reads the chosen one back with
        // port().
        options.port = 0;
        options.requestsPerConnection = 1;
        // Only the "sound-tips" ad is served, so the web ad's click in the last test lands on
        // /landing/sound-tips.
        options.ads = {QStringLiteral("sound-tips")};
        return options;
    }
    QString adServerURL(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_adServer.port()).arg(path);
    }

    // Opens the browser on url and lets the takeover finish.
    void present(const QUrl& url)
    {
        // Each call makes a new controller and replaces any earlier one; the shared pointer keeps
        // it alive for the rest of the test.
        browser = std::make_shared<TavoBrowserController>();
        browser->presentBrowserFromView(*banner, url, &publisher);
        // One simulated second runs the takeover animation to its end.
        clock.advance(1.0);
    }
    bool waitUntilLoadedWithTitle(const QString& title)
    {
        // All three conditions are needed: a title check alone could pass on the previous page
        // while a new load is still running.
        return EventLoopWait::until([&] {
            WebView* page = browser->webView();
            return page && !page->isLoading() && browser->topNavItem()->title() == title;
        });
    }
    // Shows the screen in a window of the desktop, for real taps into pages.
    void showOnScreen()
    {
        // Synthetic clicks reach the web engine only through a real, active desktop window.
        // ASSERT_TRUE in this void helper returns only from the helper, so callers continue after
        // a failure.
        m_screen = std::make_unique<ScreenView>(Application::sharedApplication().scene());
        m_screen->show();
        QApplication::setActiveWindow(m_screen.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_screen.get()));
    }
    void tap(QPointF point)
    {
        // The point is in scene coordinates; mapFromScene converts it to the viewport's
        // coordinates that QTest expects.
        QTest::mouseClick(m_screen->viewport(), Qt::LeftButton, {}, m_screen->mapFromScene(point));
    }
    QColor pixel(QPointF point) const
    {
        // Renders the whole window that holds the browser's view and reads one pixel; toPoint()
        // rounds the point to whole pixels.
        return browser->view()->window()->renderToImage().pixelColor(point.toPoint());
    }
    std::vector<std::shared_ptr<BarButtonItem>> items() const { return browser->bottomToolbar()->items(); }
    // Reads pixel (10,10), the centre of the 20 by 20 icons the fixture filled with one colour.
    static QColor colourOf(const BarButtonItem& item) { return item.image().qImage().pixelColor(10, 10); }
    QList<QUrl> openedSince(qsizetype before) const
    {
        // Example: with 3 URLs opened before and 5 now, mid(3) returns the last 2.
        return Application::sharedApplication().openedURLs().mid(before);
    }

    AdServer m_adServer;
    std::thread m_serverThread;
    TestPublisher publisher;
    Window window{QRectF(0, 0, 320, 480)};
    View* banner = nullptr;
    std::shared_ptr<TavoBrowserController> browser;
    std::unique_ptr<ScreenView> m_screen;
};

// routeForURL is static, so no fixture is needed. Each row records __LINE__ so that SCOPED_TRACE
// names the row that failed.
TEST(TavoBrowserControllerRules, EachNavigationIsRoutedByItsSchemeHostAndPath)
{
    // The defaults: map hosts "maps.google." and "maps.yahoo.", video hosts
    // "www.youtube.com" and "youtube.com", store hosts 127.0.0.2 to .6.
    struct Row {
        int line;
        const char* url;
        Route route;
    };
    const Row rows[] = {
        {__LINE__, "file:///etc/passwd", Route::Refuse},
        {__LINE__, "about:blank", Route::Load},
        {__LINE__, "tel:5550100", Route::HandOver},
        {__LINE__, "mailto:hello@boing.example?subject=Boing", Route::HandOver},
        {__LINE__, "itms://127.0.0.2/app/boing", Route::HandOver}, // a scheme of its own comes first
        {__LINE__, "http://maps.google.com/maps?q=music", Route::HandOver},
        {__LINE__, "https://maps.yahoo.co.uk/", Route::HandOver},
        {__LINE__, "http://notmaps.google.com/", Route::Load},          // a prefix of the host only
        {__LINE__, "http://example.com/maps.google.com", Route::Load}, // not in the path
        {__LINE__, "http://www.youtube.com/watch?v=boing", Route::HandOver},
        {__LINE__, "https://youtube.com/v/boing", Route::HandOver},
        {__LINE__, "http://www.youtube.com/user/boing", Route::Load}, // other video pages stay
        {__LINE__, "http://www.youtube.com/vx", Route::Load},
        {__LINE__, "http://m.youtube.com/watch?v=boing", Route::Load}, // not one of the two hosts
        {__LINE__, "http://127.0.0.6/affiliate/boing-pro?ref=x", Route::Clean},
        {__LINE__, "http://127.0.0.3/app/boing", Route::Clean},
        {__LINE__, "http://127.0.0.1:8642/landing/sound-tips", Route::Load},
        {__LINE__, "https://example.com/", Route::Load},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(TavoBrowserController::routeForURL(QUrl(row.url)), row.route) << row.url;
    }
}

// errorMessageForCode maps a code to the alert's message, or to std::nullopt for no alert. The
// rows group the codes by message, and any code not listed falls to the general one, as -1 and
// -1003 show.
TEST(TavoBrowserControllerRules, ErrorCodesChooseTheAlertsMessage)
{
    struct Row {
        int line;
        int code;
        std::optional<QString> message;
    };
    const QString unsupported = "That page is not supported.";
    const QString noConnection = "Couldn't connect to that page.";
    const QString file = "That file can't be displayed.";
    const QString insecure = "That page is not secure.";
    const QString other = "That page could not be loaded.";
    const Row rows[] = {
        {__LINE__, -999, std::nullopt}, // cancelled: no alert
        {__LINE__, -1000, unsupported},
        {__LINE__, -1002, unsupported},
        {__LINE__, -1001, noConnection},
        {__LINE__, -1004, noConnection},
        {__LINE__, -1005, noConnection},
        {__LINE__, -1008, noConnection},
        {__LINE__, -1009, noConnection},
        {__LINE__, -2000, noConnection},
        {__LINE__, -1100, file},
        {__LINE__, -1101, file},
        {__LINE__, -3000, file},
        {__LINE__, -3005, file},
        {__LINE__, -3006, other},
        {__LINE__, -1103, "That page is too large to load."},
        {__LINE__, -1200, insecure},
        {__LINE__, -1204, insecure},
        {__LINE__, -1205, other},
        {__LINE__, -1003, other}, // host not found
        {__LINE__, -1, other},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(TavoBrowserController::errorMessageForCode(row.code), row.message);
    }
}

// mailURL puts the title in the subject and the page in the body. The third row traces the
// escapes: "Q&A" becomes "Q%26A" so the "&" cannot start a new field, and the page's
// "?a=1&b=2#top" becomes "?a%3D1%26b%3D2%23top".
TEST(TavoBrowserControllerRules, TheMailLinkEscapesTitleAndAddressAsValues)
{
    struct Row {
        int line;
        QString title;
        const char* page;
        const char* mail;
    };
    const Row rows[] = {
        {__LINE__, "Sound tips", "http://127.0.0.1:8642/landing/sound-tips",
         "mailto:?subject=Sound%20tips&body=http://127.0.0.1:8642/landing/sound-tips"},
        // beyond ASCII: the UTF-8 bytes
        {__LINE__, QString::fromUtf8("Où? Ça!"), "http://example.com/", "mailto:?subject=O%C3%B9?%20%C3%87a!&body=http://example.com/"},
        // "/", ":" and "?" stay; "&", "=", "+", "#" and "%" cannot end a value or add a field
        {__LINE__, "Q&A: 1+1=2 #1 100% a/b", "http://example.com/p?a=1&b=2#top",
         "mailto:?subject=Q%26A:%201%2B1%3D2%20%231%20100%25%20a/b&body=http://example.com/p?a%3D1%26b%3D2%23top"},
        {__LINE__, "", "about:blank", "mailto:?subject=&body=about:blank"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // FullyEncoded compares the exact escaped text, not the decoded form, so each escape is
        // checked.
        EXPECT_EQ(TavoBrowserController::mailURL(row.title, QUrl(row.page)).toString(QUrl::FullyEncoded), row.mail);
    }
}

// The held route keeps the page loading until pages.release(), which leaves time to inspect the
// bars' loading state.
TEST_F(TavoBrowserControllerTest, TheBarsShowStopAndASpinnerWhileLoadingThenRefreshAndTheTitle)
{
    HttpFixtureServer pages;
    HttpFixtureServer::Reply held(200, "<html><head><title>Held page</title></head><body>held</body></html>");
    held.contentType = "text/html";
    pages.route("/held", held.held());
    present(QUrl(pages.url("/held")));
    ASSERT_TRUE(EventLoopWait::until([&] { return browser->webView()->isLoading(); }));

    // Loading: the seven items, Stop in the middle, the disabled arrows.
    ASSERT_EQ(items().size(), 7u);
    // The item's colour names its icon: a dark red centre pixel means the disabled back arrow is
    // shown.
    EXPECT_EQ(colourOf(*items()[0]), iconColour("back_disable"));
    EXPECT_FALSE(items()[0]->isEnabled());
    EXPECT_EQ(colourOf(*items()[2]), iconColour("forward_disable"));
    EXPECT_FALSE(items()[2]->isEnabled());
    EXPECT_TRUE(items()[1]->isFlexibleSpace());
    // These compare shared pointers, so slots 1, 3 and 5 must hold the very same item object.
    EXPECT_EQ(items()[1], items()[3]) << "one flexible space in three places";
    EXPECT_EQ(items()[1], items()[5]);
    EXPECT_EQ(items()[4]->systemItem(), SystemItem::Stop);
    EXPECT_EQ(items()[6]->systemItem(), SystemItem::Action);
    EXPECT_EQ(browser->topNavItem()->title(), "");
    EXPECT_EQ(browser->topNavItem()->leftBarButtonItem()->systemItem(), SystemItem::Done);
    ASSERT_TRUE(browser->spinner());
    EXPECT_TRUE(browser->spinner()->isAnimating());
    // A 20 by 20 spinner centred in the 320 by 44 top bar: x = (320 - 20) / 2 = 150, y = (44 - 20)
    // / 2 = 12.
    EXPECT_EQ(browser->spinner()->frame(), QRectF(150, 12, 20, 20));

    // Loaded: Refresh, the page's title, no spinner.
    pages.release();
    ASSERT_TRUE(waitUntilLoadedWithTitle("Held page"));
    EXPECT_EQ(items()[4]->systemItem(), SystemItem::Refresh);
    EXPECT_FALSE(browser->spinner());
    // With a single page in the history, back stays disabled after the load.
    EXPECT_FALSE(items()[0]->isEnabled());

    // A second page: back is enabled; going back enables forward.
    browser->webView()->loadRequest(QUrl(adServerURL("/landing/more")));
    ASSERT_TRUE(waitUntilLoadedWithTitle("More sounds"));
    EXPECT_TRUE(items()[0]->isEnabled());
    EXPECT_EQ(colourOf(*items()[0]), iconColour("back"));
    // The back item's action goes back one page, which in turn enables forward.
    items()[0]->sendAction();
    ASSERT_TRUE(waitUntilLoadedWithTitle("Held page"));
    EXPECT_TRUE(items()[2]->isEnabled());
    EXPECT_EQ(colourOf(*items()[2]), iconColour("forward"));
}

TEST_F(TavoBrowserControllerTest, TheLayoutPutsThePageBetweenTheBarsInThePublishersStyle)
{
    // Overrides only the bar style and tint; the test expects style 1 to come out as
    // BarStyle::Black on both bars.
    struct StylingPublisher : TestPublisher {
        std::optional<std::int32_t> embeddedWebViewBarStyle() override { return 1; }
        std::optional<Color> embeddedWebViewTintColor() override { return Color::colorWithRed(0.1, 0.5, 0.2, 1); }
    } styling;
    browser = std::make_shared<TavoBrowserController>();
    browser->presentBrowserFromView(*banner, QUrl(adServerURL("/landing/sound-tips")), &styling);
    clock.advance(1.0);
    for (BarView* bar : {static_cast<BarView*>(browser->topToolbar()), static_cast<BarView*>(browser->bottomToolbar())}) {
        EXPECT_EQ(bar->barStyle(), BarView::BarStyle::Black);
        EXPECT_EQ(bar->tintColor(), Color::colorWithRed(0.1, 0.5, 0.2, 1));
    }
    const QRectF root = browser->view()->bounds();
    // The bars are 44 high at the top and bottom edges, and the web view takes the rest. For a
    // root 480 high, the web view is at y 44 and 480 - 88 = 392 high.
    EXPECT_EQ(browser->topToolbar()->frame(), QRectF(0, 0, root.width(), 44));
    EXPECT_EQ(browser->bottomToolbar()->frame(), QRectF(0, root.height() - 44, root.width(), 44));
    EXPECT_EQ(browser->webView()->frame(), QRectF(0, 44, root.width(), root.height() - 88));
    ASSERT_TRUE(waitUntilLoadedWithTitle("Sound tips"));
}

TEST_F(TavoBrowserControllerTest, TappedLinksToOtherApplicationsGoToTheDesktopAndThePageStays)
{
    // Two blocks of links: a phone number (red) and the reference server's
    // affiliate link of an application (green).
    HttpFixtureServer pages;
    const QString affiliate = QStringLiteral("http://127.0.0.6:%1/affiliate/boing-pro?ref=landing").arg(m_adServer.port());
    HttpFixtureServer::Reply page(
        200, ("<html><head><title>Links</title></head><body style=\"margin:0\">"
              "<a href=\"tel:5550100\" style=\"display:block; height:100px; background:#ff0000\">Call</a>"
              "<a href=\"" + affiliate + "\" style=\"display:block; height:100px; background:#00ff00\">Store</a>"
              "</body></html>").toUtf8());
    page.contentType = "text/html";
    pages.route("/links", page);
    showOnScreen();
    present(QUrl(pages.url("/links")));
    ASSERT_TRUE(waitUntilLoadedWithTitle("Links"));
    // Points 50 and 150 down the web view are the middles of the red block (0 to 100) and the
    // green block (100 to 200). Passing nullptr as the view converts them to window coordinates.
    const QPointF call = browser->webView()->convertPointToView(QPointF(160, 50), nullptr);
    const QPointF store = browser->webView()->convertPointToView(QPointF(160, 150), nullptr);
    // Waits until the green block is painted, so the taps land on links that have been drawn.
    ASSERT_TRUE(EventLoopWait::until([&] { return pixel(store) == QColor(0, 255, 0); }));
    // Counted before any tap, so openedSince(before) lists only what this test opened.
    const qsizetype before = Application::sharedApplication().openedURLs().size();

    tap(call);
    ASSERT_TRUE(EventLoopWait::until([&] { return openedSince(before).size() == 1; }));
    EXPECT_THAT(openedSince(before), ElementsAre(QUrl("tel:5550100")));
    // The request URL is unchanged, so the tel link was handed over and the page was not
    // navigated.
    EXPECT_EQ(browser->webView()->requestURL(), QUrl(pages.url("/links")));

    // The store link is resolved through the affiliate redirects and opened
    // on the store's main host.
    tap(store);
    ASSERT_TRUE(EventLoopWait::until([&] { return openedSince(before).size() == 2; }));
    EXPECT_EQ(openedSince(before).back().host(), "127.0.0.2");
    EXPECT_EQ(openedSince(before).back().path(), "/app/boing-pro");
    EXPECT_FALSE(browser->cleaner()) << "dropped once it has reported";
    // Only the cleaner followed the link: the page stayed, so its redirects
    // did not hand the store over once more.
    RunLoop::drainPosted();
    EXPECT_EQ(openedSince(before).size(), 2);
    // A single hit on the affiliate path means only the cleaner fetched it.
    EXPECT_EQ(m_adServer.adNetwork().stats().hits("boing-pro", "affiliate"), 1);
    EXPECT_EQ(browser->webView()->requestURL(), QUrl(pages.url("/links")));
}

TEST_F(TavoBrowserControllerTest, AFrameInsideThePageOpensNothingOutside)
{
    // A hidden frame must not dial or open the store behind the user's back.
    HttpFixtureServer pages;
    HttpFixtureServer::Reply page(200, "<html><head><title>Framed</title></head><body>"
                                       "<iframe src=\"tel:5550100\"></iframe>"
                                       "<iframe src=\"http://127.0.0.3/app/boing\"></iframe></body></html>");
    page.contentType = "text/html";
    pages.route("/framed", page);
    const qsizetype before = Application::sharedApplication().openedURLs().size();
    present(QUrl(pages.url("/framed")));
    ASSERT_TRUE(waitUntilLoadedWithTitle("Framed"));
    // Neither frame handed anything to the desktop, and no cleaner was made for the store frame.
    EXPECT_THAT(openedSince(before), IsEmpty());
    EXPECT_FALSE(browser->cleaner());
}

// The first half cancels a held load with Stop, which per the error table (-999) raises no alert.
// The second half loads from a closed port, which raises one.
TEST_F(TavoBrowserControllerTest, AFailedLoadShowsTheAlertAndACancelledOneDoesNot)
{
    HttpFixtureServer pages;
    pages.route("/held", HttpFixtureServer::Reply(200, "<html></html>").held());
    present(QUrl(pages.url("/held")));
    ASSERT_TRUE(EventLoopWait::until([&] { return browser->webView()->isLoading(); }));
    items()[4]->sendAction(); // Stop
    ASSERT_TRUE(EventLoopWait::until([&] { return !browser->webView()->isLoading(); }));
    EXPECT_EQ(items()[4]->systemItem(), SystemItem::Refresh);
    // Drains posted callbacks, so an alert posted late would already show before the check.
    RunLoop::drainPosted();
    EXPECT_FALSE(shownAlert());
    pages.release();

    QTcpServer closed; // a port that nothing listens on
    // Listening on a free port and then closing it leaves a port where nothing listens. Connecting
    // there fails, and the test expects the "Couldn't connect" message for that failure.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    browser->webView()->loadRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)));
    ASSERT_TRUE(EventLoopWait::until([] { return shownAlert() != nullptr; }));
    AlertView* alert = shownAlert();
    EXPECT_EQ(alert->title(), "Whoops");
    EXPECT_EQ(alert->message(), "Couldn't connect to that page.");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "Ok");
    EXPECT_TRUE(browser->webView()) << "the page stays open";
    // Clicks the only button, so this alert is not left for shownAlert() to find later.
    alert->clickButtonAtIndex(0);
}

// Button 0 opens the page itself, button 1 opens the mail link for its title and URL, and Cancel
// opens nothing, so the whole loop opens exactly two URLs.
TEST_F(TavoBrowserControllerTest, TheActionSheetLaunchesThePageOrMailsItsLink)
{
    present(QUrl(adServerURL("/landing/more")));
    ASSERT_TRUE(waitUntilLoadedWithTitle("More sounds"));
    const qsizetype before = Application::sharedApplication().openedURLs().size();
    struct Row {
        int line;
        int button;
        std::optional<QString> opened;
    };
    const Row rows[] = {
        {__LINE__, 0, adServerURL("/landing/more")},
        {__LINE__, 1, "mailto:?subject=More%20sounds&body=" + adServerURL("/landing/more")},
        {__LINE__, 2, std::nullopt}, // Cancel
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Counted per row, so each row checks only what its own button opened.
        const qsizetype opened = Application::sharedApplication().openedURLs().size();
        items()[6]->sendAction();
        ActionSheet* sheet = browser->actionSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->buttonTitleAtIndex(0), "Launch Safari");
        EXPECT_EQ(sheet->buttonTitleAtIndex(1), "Email link");
        EXPECT_EQ(sheet->buttonTitleAtIndex(2), "Cancel");
        EXPECT_EQ(sheet->cancelButtonIndex(), 2);
        sheet->clickButtonAtIndex(row.button);
        clock.advance(1.0); // the sheet slides away
        // Drains posted work so the opening has either happened or been skipped before the check.
        RunLoop::drainPosted();
        if (row.opened) {
            ASSERT_TRUE(EventLoopWait::until([&] { return openedSince(opened).size() == 1; }));
            EXPECT_EQ(openedSince(opened).front().toString(QUrl::FullyEncoded), *row.opened);
        } else {
            EXPECT_THAT(openedSince(opened), IsEmpty());
        }
    }
    EXPECT_EQ(openedSince(before).size(), 2);
}

TEST_F(TavoBrowserControllerTest, DoneGivesTheScreenBackAndReleasesThePageTenSecondsLater)
{
    present(QUrl(adServerURL("/landing/sound-tips")));
    ASSERT_TRUE(waitUntilLoadedWithTitle("Sound tips"));
    ASSERT_EQ(TavoModalViewController::onScreenModalViewController(), browser);
    // A QPointer turns null once the WebView object is destroyed, so the test can watch the
    // release without keeping the page alive.
    const QPointer<WebView> page = browser->webView();

    browser->topNavItem()->leftBarButtonItem()->sendAction(); // Done
    clock.advance(1.0);                                       // fade-out and backdrop shrink
    EXPECT_FALSE(TavoModalViewController::onScreenModalViewController());
    EXPECT_EQ(Application::sharedApplication().keyWindow(), &window);
    EXPECT_TRUE(page) << "kept a while after Done";
    // One second has already passed since Done, so this stops 0.01 short of the delay. With a
    // delay of 10, the clock stands at 9.99 seconds after Done.
    clock.advance(TavoBrowserController::webViewReleaseDelay - 1.0 - 0.01);
    EXPECT_TRUE(page);
    // Crossing the delay releases the page, and the controller no longer returns it.
    clock.advance(0.01);
    EXPECT_FALSE(page);
    EXPECT_FALSE(browser->webView());
}

// As root the web engine ends the process unless its sandbox is off: the
// page then goes to the desktop and nothing takes over the screen.
TEST_F(TavoBrowserControllerTest, AsRootWithTheEnginesSandboxOnThePageGoesToTheDesktop)
{
    // geteuid() is the effective user id; 0 is root.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root needs the sandbox off";
    // Removing the variable and dropping --no-sandbox from the flags undoes what the fixture set,
    // turning the sandbox back on.
    setEnvironment("QTWEBENGINE_DISABLE_SANDBOX", std::nullopt);
    setEnvironment("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    const qsizetype before = Application::sharedApplication().openedURLs().size();
    present(QUrl(adServerURL("/landing/sound-tips")));
    // With the engine unusable, the URL is opened on the desktop instead, and no web view or
    // takeover is made.
    EXPECT_THAT(openedSince(before), ElementsAre(QUrl(adServerURL("/landing/sound-tips"))));
    EXPECT_FALSE(browser->webView());
    EXPECT_FALSE(TavoModalViewController::onScreenModalViewController());
}

// A web ad's click opens its landing page of the reference server in the
// browser, over the banner.
TEST_F(TavoBrowserControllerTest, AWebAdsClickOpensItsLandingPageInTheBrowser)
{
    // The window owns the ad view; addSubview returns a raw pointer to it.
    TavoView* adView = window.addSubview(TavoView::requestAdWithDelegate(&publisher));
    adView->setFrame(QRectF(0, 436, 320, 44));
    // The cast assumes that the view returned by requestAdWithDelegate is a TavoViewInternal, the
    // type that gives access to its controller.
    const std::shared_ptr<TavoController> controller = static_cast<TavoViewInternal&>(*adView).controller();
    // Waits until the ad server's banner is on screen before clicking it.
    ASSERT_TRUE(EventLoopWait::until([&] { return controller->bannerOnScreen() != nullptr; }));
    const qsizetype before = Application::sharedApplication().openedURLs().size();

    // The click goes through the ad controller, so the browser it makes comes from the ad's own
    // landing URL rather than from present().
    controller->click(*controller->bannerOnScreen());
    ASSERT_TRUE(EventLoopWait::until([&] { return controller->browserController() != nullptr; }));
    browser = controller->browserController();
    // Runs the takeover animation that present() would otherwise have advanced.
    clock.advance(1.0);
    ASSERT_TRUE(waitUntilLoadedWithTitle("Sound tips"));
    EXPECT_EQ(browser->webView()->requestURL().path(), "/landing/sound-tips");
    EXPECT_EQ(TavoModalViewController::onScreenModalViewController(), browser);
    EXPECT_THAT(openedSince(before), IsEmpty()) << "nothing is handed to the desktop";
}
} // namespace
