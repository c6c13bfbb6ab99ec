/*
 * Tests the canvas takeover: a shell page from the static host is loaded and given, by script, the
 * canvas URL with "#sdk" appended and a title; it then darkens a backdrop, closes on failure or
 * timeout, and launches tavo links only after a real press. The fixture runs the ad server
 * in-process on a thread and points TAVO_STATIC_URL at it. It builds a main view filling the
 * application frame with a 48-high banner at its bottom, and counts the publisher's present and
 * dismiss callbacks. Tests present through present() or an ad click and wait for the hand-over,
 * when the canvas leaves its initial load. They run script in the page through evaluate() and
 * drive animations and timeouts with the simulated clock. The server's request log shows which
 * paths were fetched and with which headers.
 */
#include "tavo/landing/TavoCanvasController.h"
#include "tavo/landing/TavoCanvasWebView.h"
#include "tavo/landing/TavoScriptString.h"

#include "AdServer.h"
#include "service/ServiceTest.h"
#include "support/EventLoopWait.h"
#include "support/HttpFixtureServer.h"
#include "tavo/ads/TavoController.h"
#include "tavo/ads/TavoDelegate.h"
#include "tavo/ads/TavoViewInternal.h"
#include "tavo/banner/TavoSingleAdView.h"

#include "platform/core/RunLoop.h"
#include "platform/view/Application.h"
#include "platform/view/ScreenView.h"
#include "platform/view/Screen.h"

#include <QApplication>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

using namespace testing;

namespace {

// Must run before any web page is made in the test.
void allowTheEngineToRunAsRoot()
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
}

// Counts each full-screen callback, so tests can require exactly one present and at most one
// dismiss; the publisher id is a fixed string.
struct CountingPublisher : TavoDelegate {
    std::optional<QString> publisherId() override { return QStringLiteral("a3f07c19e52b846"); }
    void willPresentFullScreenModal() override { ++willPresent; }
    void didDismissFullScreenModal() override { ++didDismiss; }
    int willPresent = 0;
    int didDismiss = 0;
};

// Asks for the server's test ad with a canvas action.
struct CanvasAdPublisher : CountingPublisher {
    // With the test ad and the "canvas" action, the ad's click opens /canvas/test titled "Test
    // ad", as the click test expects.
    std::optional<bool> useTestAd() override { return true; }
    std::optional<QString> testAdAction() override { return QStringLiteral("canvas"); }
};

// A 200 reply with a text/html content type, so the engine renders the body as a page.
HttpFixtureServer::Reply html(QByteArray body)
{
    HttpFixtureServer::Reply reply(200, std::move(body));
    reply.contentType = "text/html";
    return reply;
}

// The reference ad server in-process on a free port as the static-content
// host, the sound board's shape on screen (one main view, the banner at its
// bottom) and a publisher that counts the takeover's messages.
class CanvasTest : public ServiceTest {
protected:
    CanvasTest()
        : m_adServer(serverOptions())
    {
        allowTheEngineToRunAsRoot();
        QString error;
        if (!m_adServer.start(&error))
            throw std::runtime_error(error.toStdString());
        m_serverThread = std::thread([this] { m_adServer.run(); });
        // Only the static host is set here; the click test sets the ad server URL itself.
        setEnvironment("TAVO_STATIC_URL", baseURL().toUtf8());

        // The main view fills the application frame. With a frame 460 high, the 48-high banner
        // sits at y 460 - 48 = 412, the same frame the click test gives its ad view.
        mainView = appWindow.addSubview(std::make_unique<View>(Screen::mainScreen().applicationFrame()));
        banner = mainView->addSubview(std::make_unique<View>(QRectF(0, mainView->bounds().height() - 48, 320, 48)));
        appWindow.makeKeyAndVisible();
    }

    ~CanvasTest() override
    {
        // The page is released and posted work drained while the server still answers, then the
        // server is stopped and its thread joined.
        page.reset();
        RunLoop::drainPosted();
        m_adServer.stop();
        m_serverThread.join();
    }

    static AdServer::Options serverOptions()
    {
        AdServer::Options options;
        options.port = 0;
        options.requestsPerConnection = 1;
        return options;
    }
    QString baseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_adServer.port()); }
    // An address on loopback where nothing listens: connecting fails.
    static QString closedPortURL()
    {
        // listen() with no port picks a free one; closing it right away leaves a port where
        // connections are refused.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

    void present(const QString& url, const QString& title = QStringLiteral("Beat Box"))
    {
        // Each call makes a new controller, replacing any earlier one held in page.
        page = std::make_shared<TavoCanvasController>();
        page->presentCanvasFromView(*banner, QUrl(url), title, &publisher);
    }
    TavoCanvasWebView& canvas() { return *page->canvas(); }
    bool waitForHandOver()
    {
        // The canvas leaves its initial load only once the shell has loaded and been given its
        // arguments.
        return EventLoopWait::until([&] { return !canvas().isInitialLoad(); });
    }
    // Runs the takeover's animations to their ends.
    void settle() { clock.advance(2.0); }
    bool isOnScreen() const
    {
        // Both conditions are needed: the controller must hold the modal slot, and no dismiss may
        // have been reported.
        return TavoModalViewController::onScreenModalViewController() == page && publisher.didDismiss == 0;
    }

    QString evaluate(const QString& script)
    {
        // The callback fills answer later on the event loop. If no answer comes before the wait
        // ends, "(no answer)" is returned, so comparisons fail rather than read an empty value.
        std::optional<QString> answer;
        canvas().evaluateJavaScript(script, [&](const QString& value) { answer = value; });
        EventLoopWait::until([&] { return answer.has_value(); });
        return answer.value_or(QStringLiteral("(no answer)"));
    }
    // Waits until the page's script gives expected for script.
    bool waitForScript(const QString& script, const QString& expected)
    {
        // Each poll calls evaluate() again, which runs a nested wait and sends the script anew.
        return EventLoopWait::until([&] { return evaluate(script) == expected; });
    }

    // Requests of the reference server for path so far.
    int requestCount(const QString& path) const
    {
        // The comparison is a bool, which adds 0 or 1 to the count.
        int count = 0;
        for (const QJsonObject& entry : m_adServer.log().entries())
            count += entry[QStringLiteral("path")].toString() == path;
        return count;
    }
    std::optional<QJsonObject> lastRequest(const QString& path) const
    {
        std::optional<QJsonObject> found;
        // Keeps overwriting found, so the last matching entry in the log wins.
        for (const QJsonObject& entry : m_adServer.log().entries()) {
            if (entry[QStringLiteral("path")].toString() == path)
                found = entry;
        }
        return found;
    }

    // Shows the scene in a window, for real presses through Qt's input.
    void showOnScreen()
    {
        screen = std::make_unique<ScreenView>(Application::sharedApplication().scene());
        screen->show();
        QApplication::setActiveWindow(screen.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    }
    void press(QPointF scenePoint)
    {
        // The point is in scene coordinates; mapFromScene converts it for the viewport that QTest
        // clicks into.
        QTest::mouseClick(screen->viewport(), Qt::LeftButton, {}, screen->mapFromScene(scenePoint));
    }
    // The centre of an element of the canvas page, in scene coordinates.
    QPointF canvasPageElementCentre(const QString& id)
    {
        // Adds the frame's offset in the shell to the element's rectangle inside the frame's
        // document, giving the element's centre in the shell page's coordinates.
        const QString script = QStringLiteral(
            "(function(){var f=document.getElementById('page'),e=f.contentDocument.getElementById('%1');"
            "var a=f.getBoundingClientRect(),b=e.getBoundingClientRect();"
            "return [a.left+b.left+b.width/2,a.top+b.top+b.height/2];})()").arg(id);
        // A missing part of the answer gives an empty string and so 0.0.
        const QStringList xy = evaluate(script).split(QLatin1Char(','));
        // Page coordinates become scene coordinates through the canvas view.
        return canvas().mapToScene(QPointF(xy.value(0).toDouble(), xy.value(1).toDouble()));
    }

    Window appWindow{QRectF(0, 0, 320, 480)};
    View* mainView = nullptr;
    View* banner = nullptr;
    CountingPublisher publisher;
    std::shared_ptr<TavoCanvasController> page;
    std::unique_ptr<ScreenView> screen;

private:
    AdServer m_adServer;
    std::thread m_serverThread;
};

TEST_F(CanvasTest, TheShellPageGetsTheCanvasURLWithSdkAndTheTitleThenTheBackdropDarkens)
{
    const QString canvasURL = baseURL() + QStringLiteral("/canvas/beat-box");
    present(canvasURL);
    // With a 460-high frame and a 295-high canvas: y = (460 - 295) / 2 = 82.5.
    EXPECT_EQ(canvas().frame(), QRectF(0, (460 - 295) / 2.0, 320, 295)) << "centred in the application frame";
    View* spinner = canvas().viewWithTag(TavoCanvasWebView::spinnerTag);
    ASSERT_TRUE(spinner && spinner != &canvas());
    // A 20 by 20 spinner centred in the 320 by 295 canvas: x = (320 - 20) / 2 = 150, y = (295 -
    // 20) / 2 = 137.5.
    EXPECT_EQ(spinner->frame(), QRectF(150, 137.5, 20, 20));

    ASSERT_TRUE(waitForHandOver());
    EXPECT_EQ(canvas().viewWithTag(TavoCanvasWebView::spinnerTag), nullptr) << "the spinner goes once the shell loaded";
    // The canvas URL is stored with "#sdk" appended, and the shell's frame is given that same URL.
    EXPECT_EQ(canvas().canvasUrl(), QUrl(canvasURL + QStringLiteral("#sdk")));
    EXPECT_TRUE(waitForScript(QStringLiteral("document.getElementById('page').src"), canvasURL + "#sdk"));
    EXPECT_EQ(evaluate(QStringLiteral("document.getElementById('title').textContent")), QStringLiteral("Beat Box"));
    // The canvas page itself is fetched only once, through the shell's frame.
    EXPECT_TRUE(EventLoopWait::until([&] { return requestCount(QStringLiteral("/canvas/beat-box")) == 1; }));
    const std::optional<QJsonObject> shell = lastRequest(QStringLiteral("/static/iphone/canvas.html"));
    ASSERT_TRUE(shell);
    EXPECT_EQ((*shell)[QStringLiteral("headers")][QStringLiteral("Cache-Control")].toString(), QStringLiteral("no-cache"))
        << "the shell skips every cache";

    clock.advance(0.8); // backdrop and fade-in
    ASSERT_TRUE(isOnScreen());
    View* backdrop = nullptr;
    for (View* view : appWindow.subviews()) {
        if (view != mainView)
            backdrop = view;
    }
    ASSERT_TRUE(backdrop);
    // After 0.8 seconds the backdrop stands at 0.9 opacity; over the next 0.5 seconds it rises to
    // fully opaque.
    EXPECT_NEAR(backdrop->layer()->presentation().opacity, 0.9, 1e-6);
    clock.advance(0.25);
    EXPECT_GT(backdrop->layer()->presentation().opacity, 0.9) << "darkening under way";
    EXPECT_LT(backdrop->layer()->presentation().opacity, 1.0);
    clock.advance(0.25);
    EXPECT_EQ(backdrop->alpha(), 1.0);
    EXPECT_EQ(backdrop->backgroundColor(), Color::colorWithWhite(0.2, 1.0));
    EXPECT_EQ(publisher.willPresent, 1);
    EXPECT_EQ(publisher.didDismiss, 0);
}

TEST_F(CanvasTest, ACanvasClickOpensTheAdsCanvasPageWithItsTitle)
{
    // The ad request goes to the same in-process server, so its test ad has a canvas action.
    setEnvironment("TAVO_AD_SERVER_URL", (baseURL() + QStringLiteral("/ad_source.php")).toUtf8());
    CanvasAdPublisher adPublisher;
    std::unique_ptr<TavoView> made = TavoView::requestAdWithDelegate(&adPublisher);
    made->setFrame(QRectF(0, 412, 320, 48));
    // addSubview returns a base-type pointer; it is cast to reach the controller.
    auto* adView = static_cast<TavoViewInternal*>(mainView->addSubview(std::move(made)));
    const std::shared_ptr<TavoController> controller = adView->controller();
    ASSERT_TRUE(EventLoopWait::until([&] { return controller->bannerOnScreen() != nullptr; }));

    controller->click(*controller->bannerOnScreen());
    ASSERT_TRUE(EventLoopWait::until([&] { return controller->canvasController() != nullptr; }));
    page = controller->canvasController();
    ASSERT_TRUE(waitForHandOver());
    EXPECT_EQ(canvas().canvasUrl(), QUrl(baseURL() + QStringLiteral("/canvas/test#sdk")));
    EXPECT_EQ(canvas().canvasTitle(), QStringLiteral("Test ad"));
    EXPECT_TRUE(EventLoopWait::until([&] { return requestCount(QStringLiteral("/canvas/test")) == 1; }));
    settle();
    EXPECT_EQ(TavoModalViewController::onScreenModalViewController(), page);
    EXPECT_EQ(adPublisher.willPresent, 1);
    // The canvas is released before the ad view is removed; the removed view returned by
    // removeFromSuperview is discarded.
    page.reset();
    (void)adView->removeFromSuperview();
}

// Titles and URLs reach the page's script as string literals: whatever they
// hold, the page gets exactly that text and nothing runs.
TEST_F(CanvasTest, HostileTitlesAndURLsReachThePageAsText)
{
    // Texts with quotes, script end tags, backslashes and escape lookalikes, line breaks and tabs,
    // U+2028 and U+2029, comment markers, characters beyond ASCII, and the empty string.
    const QString hostile[] = {
        QStringLiteral("Kazoo \"Koncert\" </script> tonight"),
        QStringLiteral("'); window.hacked = 1; ('"),
        QStringLiteral("\"); window.hacked = 1; (\""),
        QStringLiteral("back\\slash \\' \\\" \\u0041"),
        QStringLiteral("line\nbreak\r\nand\ttab"),
        QString(QChar(0x2028)) + QStringLiteral("separators") + QChar(0x2029),
        QStringLiteral("<!-- <script>window.hacked = 1</script> -->"),
        QStringLiteral("Grüße ✓ 😀"),
        QString(),
    };
    present(baseURL() + QStringLiteral("/canvas/beat-box"), hostile[0]);
    ASSERT_TRUE(waitForHandOver());
    EXPECT_EQ(evaluate(QStringLiteral("document.getElementById('title').textContent")), hostile[0]);
    for (const QString& text : hostile) {
        SCOPED_TRACE(text.toStdString());
        // literal() must round-trip: evaluating the literal gives back exactly the text.
        EXPECT_EQ(evaluate(TavoScriptString::literal(text)), text);
        // The callback script sets the shell's title; the next line reads it back.
        evaluate(TavoCanvasWebView::callbackScript(QUrl(QStringLiteral("http://a.test/")), text));
        EXPECT_EQ(evaluate(QStringLiteral("document.getElementById('title').textContent")), text);
    }
    // A URL's quotes come escaped from QUrl; its text still cannot end the call.
    const QUrl quoted(QStringLiteral("http://a.test/x');window.hacked=1;('"));
    evaluate(TavoCanvasWebView::callbackScript(quoted, QStringLiteral("t")));
    // If any script above had run injected code, window.hacked would be defined.
    EXPECT_EQ(evaluate(QStringLiteral("typeof window.hacked")), QStringLiteral("undefined"));
}

TEST_F(CanvasTest, APageWithoutTheTavoObjectClosesTheCanvasOnceItIsShown)
{
    HttpFixtureServer impostor;
    // A page without the tavo object is served at the shell's path.
    impostor.route("/static/iphone/canvas.html", html("<!DOCTYPE html><title>Not the shell</title><p>Hello"));
    setEnvironment("TAVO_STATIC_URL", impostor.url("").toUtf8());
    present(baseURL() + QStringLiteral("/canvas/beat-box"));
    ASSERT_TRUE(EventLoopWait::until([&] { return impostor.requestCount() == 1 && !canvas().isLoading(); }));
    // The answer of typeof comes back asynchronously; give it a moment.
    EventLoopWait::until([] { return false; }, 300);
    EXPECT_EQ(publisher.didDismiss, 0) << "the close waits for the takeover to be shown";
    settle();
    EXPECT_EQ(publisher.willPresent, 1);
    EXPECT_EQ(publisher.didDismiss, 1);
    EXPECT_EQ(TavoModalViewController::onScreenModalViewController(), nullptr);
    EXPECT_TRUE(canvas().isInitialLoad()) << "no arguments went to a page that is not the shell";
    // No arguments were given, so the canvas page was never requested.
    EXPECT_EQ(requestCount(QStringLiteral("/canvas/beat-box")), 0);
}

TEST_F(CanvasTest, AShellThatFailsToLoadClosesTheCanvas)
{
    // The shell comes from a closed port, so its load fails.
    setEnvironment("TAVO_STATIC_URL", closedPortURL().toUtf8());
    present(baseURL() + QStringLiteral("/canvas/beat-box"));
    settle();
    ASSERT_TRUE(EventLoopWait::until([&] { return publisher.didDismiss == 1; }));
    settle();
    EXPECT_EQ(TavoModalViewController::onScreenModalViewController(), nullptr);
    EXPECT_TRUE(canvas().isInitialLoad());
}

TEST_F(CanvasTest, AShellThatDoesNotAnswerForTenMinutesClosesTheCanvas)
{
    HttpFixtureServer silent;
    silent.route("/static/iphone/canvas.html", html("<!DOCTYPE html><title>late</title>").held());
    setEnvironment("TAVO_STATIC_URL", silent.url("").toUtf8());
    present(baseURL() + QStringLiteral("/canvas/beat-box"));
    // The presentation plus settle() is 2 seconds. Another 597 makes 599, still open; 2 more make
    // 601, past ten minutes, and the canvas closes.
    settle();
    ASSERT_TRUE(EventLoopWait::until([&] { return silent.requestCount() == 1; }));
    clock.advance(597.0);
    EXPECT_TRUE(isOnScreen());
    clock.advance(2.0);
    ASSERT_TRUE(EventLoopWait::until([&] { return publisher.didDismiss == 1; }));
    // Releases the held reply after the canvas has closed.
    silent.release();
}

TEST_F(CanvasTest, LaterLoadsAndFailuresInsideTheCanvasLeaveItOpen)
{
    HttpFixtureServer other;
    other.route("/plain", html("<!DOCTYPE html><title>Plain</title><p>No tavo here"));
    present(baseURL() + QStringLiteral("/canvas/beat-box"));
    settle();
    ASSERT_TRUE(waitForHandOver());

    // A page without the tavo object, loaded after the hand-over, does not close the canvas.
    evaluate(QStringLiteral("location.href = '%1'").arg(other.url("/plain")));
    ASSERT_TRUE(EventLoopWait::until([&] { return other.requestCount() == 1 && !canvas().isLoading(); }));
    // A failing load after the hand-over also leaves it open.
    const QUrl failing(closedPortURL() + QStringLiteral("/"));
    evaluate(QStringLiteral("location.href = '%1'").arg(failing.toString()));
    ASSERT_TRUE(EventLoopWait::until([&] { return canvas().requestURL() == failing && !canvas().isLoading(); }));
    settle();
    EXPECT_TRUE(isOnScreen());
}

TEST_F(CanvasTest, TavoLinksLaunchOnlyOnARealPressAndCloseTheCanvas)
{
    showOnScreen();
    present(baseURL() + QStringLiteral("/canvas/beat-box"));
    settle();
    ASSERT_TRUE(waitForHandOver());
    // Waits until the canvas page inside the frame has finished loading and has its launch
    // element.
    ASSERT_TRUE(EventLoopWait::until([&] {
        return evaluate("var d=document.getElementById('page').contentDocument;"
                        "d && d.readyState=='complete' && !!d.getElementById('launch')") == "true";
    }));
    Application& application = Application::sharedApplication();
    const qsizetype openedBefore = application.openedURLs().size();
    const QUrl landing(baseURL() + QStringLiteral("/landing/beat-box"));
    // Navigates to the link that the page's tavo.launchURL gives for the landing URL.
    const QString scriptLaunch = QStringLiteral("location.href = tavo.launchURL('%1')").arg(landing.toString());
    const auto opened = [&] { return application.openedURLs().mid(openedBefore); };
    // Waits 300 ms with a condition that never holds, giving asynchronous work time to act.
    const auto pause = [] { EventLoopWait::until([] { return false; }, 300); };

    // Script alone cannot launch: neither a link it follows nor one it clicks.
    evaluate(scriptLaunch);
    // A click made from script is not a real press either.
    evaluate(QStringLiteral("document.getElementById('page').contentDocument.getElementById('launch').click()"));
    pause();
    EXPECT_THAT(opened(), IsEmpty());

    // Nor can it use a press that has gone by: the page's title pressed, the
    // launch two seconds later.
    press(canvas().mapToScene(QPointF(40, 16)));
    pause();
    // Two seconds pass between the press and the launch.
    clock.advance(2.0);
    evaluate(scriptLaunch);
    pause();
    EXPECT_THAT(opened(), IsEmpty());
    EXPECT_TRUE(isOnScreen());

    // A real press on the launch button hands the decoded URL over once; the
    // canvas stays. The same press launches nothing more.
    press(canvasPageElementCentre(QStringLiteral("launch")));
    ASSERT_TRUE(EventLoopWait::until([&] { return !opened().isEmpty(); }));
    // A second launch from script after the press adds no opening.
    evaluate(scriptLaunch);
    pause();
    EXPECT_THAT(opened(), ElementsAre(landing));
    EXPECT_TRUE(isOnScreen());

    // Another command, pressed, is refused and ignored.
    evaluate(QStringLiteral("document.body.insertAdjacentHTML('beforeend', '<a id=\"other\" href=\"tavo://explode?now=1\" "
                            "style=\"position:fixed;left:0;top:200px;width:320px;height:60px\">other</a>')"));
    // The point at y 230 lies inside the inserted link, which is fixed at top 200 and 60 high.
    press(canvas().mapToScene(QPointF(160, 230)));
    pause();
    EXPECT_TRUE(isOnScreen());
    EXPECT_EQ(canvas().requestURL().scheme(), QStringLiteral("http")) << "no tavo link loads";
    EXPECT_THAT(opened(), ElementsAre(landing));

    // A press on the shell's close button closes the canvas.
    press(canvas().mapToScene(QPointF(304, 16)));
    ASSERT_TRUE(EventLoopWait::until([&] { return publisher.didDismiss == 1; }));
    settle();
    EXPECT_EQ(TavoModalViewController::onScreenModalViewController(), nullptr);
    EXPECT_THAT(opened(), ElementsAre(landing));
}

// dictionaryWithQueryString is static, so no fixture is needed.
TEST(TavoCanvasWebView, ReadsTheQueryOfATavoLink)
{
    using Dictionary = QHash<QString, QString>;
    struct Row {
        int line;
        QString query;
        Dictionary expected;
    };
    const Row rows[] = {
        // pieces without "=" or starting with it are skipped; an empty value counts
        {__LINE__, "a=1&=2&b&c=", {{"a", "1"}, {"c", ""}}},
        {__LINE__, "", {}},
        // the first "=" splits; a later piece replaces an earlier one
        {__LINE__, "a=b=c&a=d&e==", {{"a", "d"}, {"e", "="}}},
        // escapes decode in keys and values; "+" stays
        {__LINE__, "url=http%3A%2F%2Fa.test%2Fx%3Fy%3D1%26z&k%20ey=a+b", {{"url", "http://a.test/x?y=1&z"}, {"k ey", "a+b"}}},
        {__LINE__, "a=%41%6a%7E", {{"a", "Aj~"}}},
        // escapes beyond ASCII, or malformed, drop their piece only
        {__LINE__, "a=%C3%A9&b=2", {{"b", "2"}}},
        {__LINE__, "a=%E2%80%A8&b=%80&c=%7F", {{"c", QString(QChar(0x7f))}}},
        {__LINE__, "a=%&b=%4&c=%zz&d=%4g&e=ok", {{"e", "ok"}}},
        // characters that are not escaped stay as they are
        {__LINE__, "t=Grüße ✓&ü=1", {{"t", "Grüße ✓"}, {"ü", "1"}}},
        {__LINE__, "a=%00b", {{"a", QString(QChar(0)) + "b"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // Compares whole hashes, so an extra or a missing key fails the row.
        EXPECT_EQ(TavoCanvasWebView::dictionaryWithQueryString(row.query), row.expected);
    }
}

} // namespace
