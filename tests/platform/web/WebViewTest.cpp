/*
 * Drives WebView, a view that shows pages in a Qt WebEngine view, against a local
 * HttpFixtureServer and records each step through a RecordingDelegate. The tests cover the reports
 * of start, finish and failure, and the questions asked before navigations, with their type and
 * main-frame flag, including what refusing one prevents. They also cover history, file and
 * other-scheme URLs, pop-ups, script results, error codes, timeouts on an injected clock,
 * stopping, cache policy, when the engine starts, and drawing and clicks through a ScreenView. The
 * fixture's load() clears the delegate's events and spins the event loop until a finish or fail
 * arrives, so tests wait on reports rather than on time.
 */
#include "platform/core/Clock.h"
#include "platform/core/ManualClock.h"
#include "platform/view/Application.h"
#include "platform/view/ScreenView.h"
#include "platform/view/Window.h"
#include "platform/web/WebView.h"
#include "support/EventLoopWait.h"
#include "support/HttpFixtureServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

#include <memory>
#include <optional>

using testing::ElementsAre;
using Navigation = WebViewDelegate::NavigationType;

namespace {
// The engine reads both variables when it starts, so the fixture and the engine-start test call
// this before any WebView exists. They turn off Chromium's sandbox and its GPU use.
void allowTheEngineToRunAsRoot()
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
}

// Builds a minimal HTML document. A zero body margin keeps content at the page's top-left, so
// element positions line up with the view for the drawing and click tests.
QByteArray page(const QByteArray& title, const QByteArray& body = {})
{
    return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body style=\"margin:0\">" + body +
           "</body></html>";
}

// A 200 reply typed as HTML; tests change its status or add headers on the returned value before
// routing it.
HttpFixtureServer::Reply html(QByteArray body)
{
    HttpFixtureServer::Reply reply(200, std::move(body));
    reply.contentType = "text/html";
    return reply;
}

// Records what the web view reports, as short lines, and what it asks.
struct RecordingDelegate : WebViewDelegate {
    struct Question {
        QUrl url;
        NavigationType type;
        bool isMainFrame;
    };

    // Records every question and refuses any URL whose path starts with /refused, whether it is a
    // main frame, a subframe or a clicked link; every other URL, including other schemes, is
    // allowed.
    bool shouldStartLoad(WebView&, const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        questions.push_back({url, type, isMainFrame});
        return !url.path().startsWith(QLatin1String("/refused"));
    }
    void didStartLoad(WebView&) override { events.push_back("start"); }
    void didFinishLoad(WebView&) override { events.push_back("finish"); }
    // Puts the failure's code in the event line and keeps the whole error for the domain and code
    // checks.
    void didFailLoad(WebView&, const Error& error) override
    {
        events.push_back("fail " + std::to_string(error.code()));
        lastError = error;
    }

    // A load has ended when the latest event is a finish or a failure; tests clear the events
    // before each load so an older end does not count.
    bool hasEnded() const
    {
        return !events.empty() && (events.back() == "finish" || events.back().starts_with("fail"));
    }
    std::vector<QUrl> askedURLs() const
    {
        std::vector<QUrl> urls;
        for (const Question& question : questions)
            urls.push_back(question.url);
        return urls;
    }

    std::vector<Question> questions;
    std::vector<std::string> events;
    Error lastError;
};

// The web engine's helper processes started by this process.
int engineProcessCount()
{
    // Non-numeric /proc entries have no stat file, so they are skipped when the open fails.
    int count = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ..."; the name is cut to 15 characters.
        const QByteArray line = stat.readAll();
        // The name may itself hold spaces or parentheses, so fields are read after the last ')'.
        // Field 0 is then the state and field 1 the parent's pid.
        const qsizetype nameEnd = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
        // Only processes named as the engine helper and whose parent is this process count; each
        // match adds 1.
        count += line.contains("(QtWebEngineProc)") && fields.size() > 1 && fields[1].toLong() == getpid();
    }
    return count;
}

// Stands in for the desktop while it lives: records the URLs that reach
// QDesktopServices for a scheme.
class DesktopURLHandler : public QObject {
    Q_OBJECT

public:
    // Registers this object's open slot as the desktop handler for scheme, so URLs of that scheme
    // given to QDesktopServices land in opened. The destructor removes the registration so that
    // later tests get the usual handling.
    explicit DesktopURLHandler(const QString& scheme)
        : m_scheme(scheme)
    {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~DesktopURLHandler() override { QDesktopServices::unsetUrlHandler(m_scheme); }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }

private:
    QString m_scheme;
};

class WebViewTest : public testing::Test {
protected:
    // Members are built in declaration order before this body runs, so the server, window and
    // delegate already exist when the environment is set and the first WebView is added.
    WebViewTest()
    {
        allowTheEngineToRunAsRoot();
        webView = window.addSubview(std::make_unique<WebView>(QRectF(0, 0, 320, 400)));
        webView->setDelegate(&delegate);
    }

    // Loads url and waits for the load to end; true when it finished.
    bool load(const QUrl& url, std::optional<double> timeout = std::nullopt)
    {
        // Clearing first keeps a previous load's finish from ending the wait at once.
        delegate.events.clear();
        webView->loadRequest(url, WebView::CachePolicy::UseProtocolCachePolicy, timeout);
        // True only when the wait saw an end and that end was a finish; a failure, or a wait that
        // gives up, yields false.
        return waitForEnd() && delegate.events.back() == "finish";
    }
    bool waitForEnd() { return EventLoopWait::until([&] { return delegate.hasEnded(); }); }

    // Shows the window on a screen, for input through Qt's scene.
    void showOnScreen()
    {
        // The window must be key and shown, and the screen's window active, before QTest mouse
        // events can reach the scene and the page.
        window.makeKeyAndVisible();
        screen = std::make_unique<ScreenView>(Application::sharedApplication().scene());
        screen->show();
        QApplication::setActiveWindow(screen.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    }
    void click(QPointF point)
    {
        // mapFromScene turns a scene point into the viewport pixel that QTest clicks.
        QTest::mouseClick(screen->viewport(), Qt::LeftButton, {}, screen->mapFromScene(point));
    }
    // Renders the whole window again on each call, so polling sees the latest frame the page has
    // drawn.
    QColor pixel(int x, int y) { return window.renderToImage().pixelColor(x, y); }

    // Blocks on the event loop until the script's result arrives as text; if the wait gives up,
    // the sentinel string makes the comparing assertion fail visibly.
    QString evaluate(const QString& script)
    {
        std::optional<QString> answer;
        webView->evaluateJavaScript(script, [&](const QString& value) { answer = value; });
        EventLoopWait::until([&] { return answer.has_value(); });
        return answer.value_or(QStringLiteral("(no answer)"));
    }

    HttpFixtureServer server;
    Window window{QRectF(0, 0, 320, 480)};
    RecordingDelegate delegate;
    WebView* webView = nullptr;
    std::unique_ptr<ScreenView> screen;
};
}

TEST_F(WebViewTest, ReportsStartAndFinishOfAPage)
{
    server.route("/first", html(page("First")));
    ASSERT_TRUE(load(server.url("/first")));
    EXPECT_THAT(delegate.events, ElementsAre("start", "finish"));
    EXPECT_FALSE(webView->isLoading());
    EXPECT_EQ(webView->title(), QStringLiteral("First"));
    EXPECT_EQ(webView->requestURL(), QUrl(server.url("/first")));
    // A load started by loadRequest asks the delegate exactly once, as a main-frame navigation of
    // type Other.
    ASSERT_EQ(delegate.questions.size(), 1u);
    EXPECT_EQ(delegate.questions[0].type, Navigation::Other);
    EXPECT_TRUE(delegate.questions[0].isMainFrame);
}

TEST_F(WebViewTest, IsLoadingFromStartToEnd)
{
    // held() keeps the reply back until release(), so the load stays open between its start and
    // its end.
    server.route("/held", html(page("Held")).held());
    webView->loadRequest(server.url("/held"));
    // The first event is start, and with the reply held, isLoading must already be true.
    ASSERT_TRUE(EventLoopWait::until([&] { return !delegate.events.empty(); }));
    EXPECT_TRUE(webView->isLoading());
    server.release();
    ASSERT_TRUE(waitForEnd());
    EXPECT_FALSE(webView->isLoading());
}

TEST_F(WebViewTest, GoesBackAndForwardBetweenTwoPages)
{
    server.route("/first", html(page("First")));
    server.route("/second", html(page("Second")));
    ASSERT_TRUE(load(server.url("/first")));
    EXPECT_FALSE(webView->canGoBack());
    EXPECT_FALSE(webView->canGoForward());
    ASSERT_TRUE(load(server.url("/second")));
    EXPECT_TRUE(webView->canGoBack());
    EXPECT_FALSE(webView->canGoForward());

    // Both lists are cleared so that the first question afterwards belongs to the back navigation.
    delegate.events.clear();
    delegate.questions.clear();
    webView->goBack();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(webView->title(), QStringLiteral("First"));
    EXPECT_EQ(webView->requestURL(), QUrl(server.url("/first")));
    EXPECT_FALSE(webView->canGoBack());
    EXPECT_TRUE(webView->canGoForward());
    ASSERT_FALSE(delegate.questions.empty());
    EXPECT_EQ(delegate.questions[0].type, Navigation::BackForward);

    delegate.events.clear();
    webView->goForward();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(webView->title(), QStringLiteral("Second"));
    EXPECT_TRUE(webView->canGoBack());
    EXPECT_FALSE(webView->canGoForward());
}

TEST_F(WebViewTest, AsksAboutSubframes)
{
    server.route("/outer", html(page("Outer", "<iframe src=\"/inner\"></iframe>")));
    server.route("/inner", html(page("Inner")));
    ASSERT_TRUE(load(server.url("/outer")));
    // The subframe's question can arrive after the main frame finishes, so the test waits for it.
    ASSERT_TRUE(EventLoopWait::until([&] { return delegate.questions.size() == 2; }));
    EXPECT_EQ(delegate.questions[1].url, QUrl(server.url("/inner")));
    EXPECT_FALSE(delegate.questions[1].isMainFrame);
}

TEST_F(WebViewTest, ARefusedSubframeDoesNotLoad)
{
    server.route("/outer", html(page("Outer", "<iframe src=\"/refused\"></iframe><iframe src=\"/inner\"></iframe>")));
    server.route("/inner", html(page("Inner")));
    server.route("/refused", html(page("Refused")));
    ASSERT_TRUE(load(server.url("/outer")));
    // The server sees only /outer and /inner, and refusing a subframe does not fail the main load.
    ASSERT_TRUE(EventLoopWait::until([&] { return server.requestCount() == 2; }));
    EXPECT_EQ(server.requests()[1].path, "/inner");
    EXPECT_THAT(delegate.events, ElementsAre("start", "finish"));
}

// A refused request neither loads nor reports; the page after it does both.
TEST_F(WebViewTest, ARefusedRequestDoesNotLoad)
{
    server.route("/refused", html(page("Refused")));
    server.route("/first", html(page("First")));
    webView->loadRequest(server.url("/refused"));
    ASSERT_TRUE(EventLoopWait::until([&] { return !delegate.questions.empty(); }));
    // Refused at the question, the load neither starts nor reaches the server, and isLoading stays
    // false.
    EXPECT_FALSE(webView->isLoading());
    ASSERT_TRUE(load(server.url("/first")));
    EXPECT_THAT(delegate.events, ElementsAre("start", "finish"));
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/first");
    EXPECT_EQ(webView->requestURL(), QUrl(server.url("/first")));
}

// File URLs never load and never reach the delegate, whether the view is
// asked to load one or the page tries.
TEST_F(WebViewTest, RefusesFileURLsBeforeTheDelegate)
{
    QTemporaryDir folder;
    const QUrl local = QUrl::fromLocalFile(folder.filePath(QStringLiteral("local.html")));
    QFile file(local.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(page("Local"));
    file.close();

    // The engine's own report of the attempt's end is the moment to look.
    bool ended = false;
    QObject::connect(webView->engineView()->page(), &QWebEnginePage::loadingChanged,
                     [&](const QWebEngineLoadingInfo& info) {
                         // Any status past LoadStartedStatus for the file URL counts as the end,
                         // whether the load succeeded, failed or stopped.
                         ended |= info.url() == local && info.status() != QWebEngineLoadingInfo::LoadStartedStatus;
                     });
    webView->loadRequest(local);
    ASSERT_TRUE(EventLoopWait::until([&] { return ended; }));
    EXPECT_TRUE(delegate.questions.empty());
    EXPECT_TRUE(delegate.events.empty());
    EXPECT_NE(webView->title(), QStringLiteral("Local"));

    server.route("/first", html(page("First")));
    ASSERT_TRUE(load(server.url("/first")));
    // The page tries the file URL twice, once as a navigation and once as an iframe; neither adds
    // a question beyond the first load, and the title stays the same.
    evaluate(QStringLiteral("location.href = '%1'").arg(local.toString()));
    evaluate(QStringLiteral("document.body.innerHTML = '<iframe src=\"%1\"></iframe>'").arg(local.toString()));
    // The frame has either loaded or been refused once the document is
    // complete again.
    ASSERT_TRUE(EventLoopWait::until([&] { return evaluate(QStringLiteral("document.readyState")) == "complete"; }));
    EXPECT_THAT(delegate.askedURLs(), ElementsAre(QUrl(server.url("/first"))));
    EXPECT_EQ(webView->title(), QStringLiteral("First"));
}

// Links to other applications reach the delegate and go nowhere else: the
// engine hands nothing to the desktop.
TEST_F(WebViewTest, LinksToOtherApplicationsOnlyReachTheDelegate)
{
    // Catches any tel URL the engine might pass to the desktop.
    DesktopURLHandler desktop(QStringLiteral("tel"));
    server.route("/first", html(page("First", "<a href=\"tel:555123\" style=\"position:absolute; left:0; top:0; "
                                              "width:320px; height:100px; background:#ff0000\">Call</a>")));
    showOnScreen();
    ASSERT_TRUE(load(server.url("/first")));
    // Waiting for the red link's pixel makes sure the page has drawn the link before the click.
    ASSERT_TRUE(EventLoopWait::until([&] { return pixel(160, 50) == QColor(255, 0, 0); }));
    delegate.events.clear();
    click(QPointF(160, 50));
    // The first question was the page load; the second is the clicked tel link, typed LinkClicked.
    ASSERT_TRUE(EventLoopWait::until([&] { return delegate.questions.size() == 2; }));
    EXPECT_EQ(delegate.questions[1].url, QUrl(QStringLiteral("tel:555123")));
    EXPECT_EQ(delegate.questions[1].type, Navigation::LinkClicked);
    // A page that answers script has dealt with the click.
    EXPECT_EQ(evaluate(QStringLiteral("document.title")), QStringLiteral("First"));
    // No handler call and no start or fail follow, so the link went to the delegate only.
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(WebViewTest, APageCannotOpenWindows)
{
    server.route("/first", html(page("First")));
    server.route("/popup", html(page("Popup")));
    ASSERT_TRUE(load(server.url("/first")));
    // window.open yields null inside the page. Loading /second afterwards gives a pop-up time to
    // make its request, and a count of 2, for /first and /second, shows that /popup never did.
    EXPECT_EQ(evaluate(QStringLiteral("String(window.open('/popup'))")), QStringLiteral("null"));
    server.route("/second", html(page("Second")));
    ASSERT_TRUE(load(server.url("/second")));
    EXPECT_EQ(server.requestCount(), 2u) << "the pop-up was not requested";
}

TEST_F(WebViewTest, HandsOverScriptValuesAsText)
{
    server.route("/first", html(page("First")));
    ASSERT_TRUE(load(server.url("/first")));
    // Results arrive as JavaScript's string conversion would give them, except that undefined and
    // null become empty text. So arrays join with commas and plain objects print as [object
    // Object].
    const std::pair<const char*, const char*> cases[] = {
        {"document.title", "First"},
        {"typeof nothingHere", "undefined"},
        {"undefined", ""},
        {"null", ""},
        {"1 + 2", "3"},
        {"0.5", "0.5"},
        {"1 < 2", "true"},
        {"['a', 2]", "a,2"},
        {"({a: 1})", "[object Object]"},
    };
    for (const auto& [script, expected] : cases)
        EXPECT_EQ(evaluate(QString::fromUtf8(script)), QString::fromUtf8(expected)) << script;
}

// An error page that the server sends (a 404 page) is a page like any
// other, and so is an error status without a page.
TEST_F(WebViewTest, AnHttpErrorIsAFinishedLoad)
{
    HttpFixtureServer::Reply missing = html(page("Not here"));
    missing.status = 404;
    server.route("/missing", missing);
    // The delegate's events are printed on failure to show whether a fail was reported instead.
    EXPECT_TRUE(load(server.url("/missing"))) << testing::PrintToString(delegate.events);
    EXPECT_EQ(webView->title(), QStringLiteral("Not here"));
    // A 500 reply with an empty body still counts as a finished load.
    HttpFixtureServer::Reply broken = html({});
    broken.status = 500;
    server.route("/broken", broken);
    EXPECT_TRUE(load(server.url("/broken"))) << testing::PrintToString(delegate.events);
}

TEST_F(WebViewTest, MapsLoadFailuresToThePlatformsCodes)
{
    // Listening and then closing leaves a local port with nothing behind it, so a connection there
    // is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    // The .invalid domain is reserved and never resolves, which gives the host-not-found case.
    const std::pair<QUrl, int> cases[] = {
        {QUrl(QStringLiteral("http://no-such-host.invalid/")), WebView::CannotFindHost},
        {QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)), WebView::CannotConnectToHost},
    };
    for (const auto& [url, code] : cases) {
        // Each failure must end the load with the expected code, in the platform's error domain.
        EXPECT_FALSE(load(url));
        EXPECT_EQ(delegate.lastError.code(), code) << url.toString().toStdString();
        EXPECT_EQ(delegate.lastError.domain(), WebView::errorDomain);
        EXPECT_FALSE(webView->isLoading());
    }
}

TEST_F(WebViewTest, ALoadWithoutProgressTimesOutOnTheClock)
{
    // Installs the manual clock as the current clock for the test's lifetime and removes it on
    // destruction, so the timeout only counts advance() calls.
    struct InstalledClock : ManualClock {
        InstalledClock() { Clock::setCurrent(this); }
        ~InstalledClock() override { Clock::setCurrent(nullptr); }
    } clock;
    server.route("/silent", html(page("Silent")).held());
    webView->loadRequest(server.url("/silent"), WebView::CachePolicy::UseProtocolCachePolicy, 5.0);
    // Waiting until the request reaches the server makes sure the load is under way before time
    // moves.
    ASSERT_TRUE(EventLoopWait::until([&] { return server.requestCount() == 1; }));
    // 4.9 seconds stays under the 5-second timeout. Another 0.2 makes 5.1 and passes it, so the
    // load fails with the code shown and stops loading.
    clock.advance(4.9);
    EXPECT_TRUE(webView->isLoading());
    clock.advance(0.2);
    EXPECT_TRUE(waitForEnd());
    EXPECT_THAT(delegate.events, ElementsAre("start", "fail -1001"));
    EXPECT_FALSE(webView->isLoading());
    // Lets the held reply go.
    server.release();
}

TEST_F(WebViewTest, StoppingALoadReportsItCancelled)
{
    server.route("/held", html(page("Held")).held());
    webView->loadRequest(server.url("/held"));
    ASSERT_TRUE(EventLoopWait::until([&] { return server.requestCount() == 1; }));
    // Stopping a held load ends it with a failure instead of a finish.
    webView->stopLoading();
    EXPECT_TRUE(waitForEnd());
    EXPECT_THAT(delegate.events, ElementsAre("start", "fail -999"));
    server.release();
}

TEST_F(WebViewTest, ReloadIgnoringTheCacheAsksTheServerAgain)
{
    // max-age lets the engine reuse the first reply, so the third load sends no request; the count
    // of 2 is /cached and /other.
    server.route("/cached", html(page("Cached")).withHeader("Cache-Control", "max-age=3600"));
    server.route("/other", html(page("Other")));
    ASSERT_TRUE(load(server.url("/cached")));
    ASSERT_TRUE(load(server.url("/other")));
    ASSERT_TRUE(load(server.url("/cached")));
    EXPECT_EQ(server.requestCount(), 2u) << "the second visit came from the cache";
    delegate.events.clear();
    // ReloadIgnoringCacheData bypasses that cache and sends a third request.
    webView->loadRequest(server.url("/cached"), WebView::CachePolicy::ReloadIgnoringCacheData);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(server.requestCount(), 3u);
}

// CTest runs each test in a process of its own: there, nothing starts the
// engine before the first web view.
TEST(WebViewEngine, StartsWithTheFirstWebView)
{
    allowTheEngineToRunAsRoot();
    // Helper processes that are already running mean the engine started earlier in this process,
    // so this test cannot observe the start.
    if (engineProcessCount() > 0)
        GTEST_SKIP() << "an earlier test in this process started the engine";
    Window window(QRectF(0, 0, 320, 480));
    // Creating a window and running pending events must not start the engine; only adding the
    // WebView does.
    QCoreApplication::processEvents();
    EXPECT_EQ(engineProcessCount(), 0);
    window.addSubview(std::make_unique<WebView>(QRectF(0, 0, 320, 400)));
    EXPECT_TRUE(EventLoopWait::until([] { return engineProcessCount() > 0; }));
}

// On the screen: the page draws in snapshots of the view tree, fades with
// the view, and a click on a link asks the delegate before it loads.
TEST_F(WebViewTest, ShowsThePageAndAsksBeforeFollowingALink)
{
    // A red link to /second covers y 0 to 100, and a blue link to /refused covers y 200 to 300.
    const QByteArray links = "<a href=\"/second\" style=\"position:absolute; left:0; top:0; width:320px; height:100px; "
                             "background:#ff0000\">Go</a><a href=\"/refused\" style=\"position:absolute; left:0; "
                             "top:200px; width:320px; height:100px; background:#0000ff\">Stay</a>";
    server.route("/first", html(page("First", links)));
    server.route("/second", html(page("Second")));
    server.route("/refused", html(page("Refused")));
    showOnScreen();
    ASSERT_TRUE(load(server.url("/first")));

    // The page must have drawn before it hit-tests input.
    ASSERT_TRUE(EventLoopWait::until([&] { return pixel(160, 250) == QColor(0, 0, 255); }));
    EXPECT_EQ(pixel(160, 50), QColor(255, 0, 0));
    // Half alpha on the view must halve the red that the snapshot shows, measured as red times
    // alpha.
    webView->setAlpha(0.5);
    const QColor faded = pixel(160, 50);
    EXPECT_NEAR(faded.redF() * faded.alphaF(), 0.5, 0.02) << "the page fades with the view";
    webView->setAlpha(1);

    delegate.questions.clear();
    delegate.events.clear();
    // Clicking the blue link asks about /refused as a clicked link, and the refusal stops it
    // there.
    click(QPointF(160, 250));
    ASSERT_TRUE(EventLoopWait::until([&] { return !delegate.questions.empty(); }));
    EXPECT_EQ(delegate.questions[0].url, QUrl(server.url("/refused")));
    EXPECT_EQ(delegate.questions[0].type, Navigation::LinkClicked);

    // The red link then loads /second as a main-frame link click, and only start and finish are
    // reported.
    click(QPointF(160, 50));
    ASSERT_TRUE(waitForEnd());
    EXPECT_THAT(delegate.events, ElementsAre("start", "finish")) << "the refused link reports nothing";
    EXPECT_EQ(webView->title(), QStringLiteral("Second"));
    EXPECT_EQ(delegate.questions.back().type, Navigation::LinkClicked);
    EXPECT_TRUE(delegate.questions.back().isMainFrame);
    // /refused never reached the server.
    for (const HttpFixtureServer::Request& request : server.requests())
        EXPECT_NE(request.path, "/refused");
}

#include "WebViewTest.moc"
