/*
 * Drives the search page that a search ad opens. Each test serves a search-ad reply, lets an ad
 * view fetch it and show it at the bottom of a 320 × 480 window, and taps its banner. It then
 * types into the page's field to check suggestion requests, the suggestion list, the help page,
 * clicks and closing. Suggestion and help URLs point either at a reference AdServer started for
 * each test on its own thread, or at the fixture's HTTP server, whose routes and recorded requests
 * let a test shape replies and inspect what was sent. Animations advance on the test clock, and
 * network replies are awaited with waitFor. Teardown waits for the shown ad's downloads, destroys
 * the view and drains posted work before the reference server stops.
 */
#include "AdServer.h"
#include "SuggestionRoutes.h"

#include "ads/AdViewTest.h"
#include "ads/ViewPublisher.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/view/ActivityIndicatorView.h"
#include "platform/view/Application.h"
#include "platform/view/Label.h"
#include "platform/view/SearchBar.h"
#include "platform/view/TableView.h"
#include "platform/view/TableViewCell.h"
#include "platform/view/Window.h"
#include "platform/web/WebView.h"
#include "service/QtPrinters.h"
#include "tavo/ads/TavoController.h"
#include "tavo/ads/TavoViewInternal.h"
#include "tavo/banner/TavoSearchAdView.h"
#include "tavo/banner/TavoSearchBar.h"
#include "tavo/landing/TavoSearchViewController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QUrlQuery>

#include <thread>

using namespace testing;

namespace {

// Qt WebEngine reads both variables when it starts, so they are set in the fixture constructor
// before any help page creates a web view. Together they turn off the sandbox and GPU use.
void allowTheEngineToRunAsRoot()
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
}

// A search ad in an ad view at the bottom of a window, served by the
// fixture server; suggestions and help pages come from the reference ad
// server in-process, or from the fixture server where a test shapes them.
class SearchPageTest : public AdViewTest {
protected:
    // The environment comes first. Then the reference server starts, throwing and so failing the
    // test if it cannot. The delegate and the window follow.
    SearchPageTest()
        : m_reference(referenceOptions())
    {
        allowTheEngineToRunAsRoot();
        QString error;
        if (!m_reference.start(&error))
            throw std::runtime_error(error.toStdString());
        m_referenceThread = std::thread([this] { m_reference.run(); });
        // This postal code travels with suggestion requests and clicks as d[pc], as the tests
        // below check.
        viewPublisher.postal = QStringLiteral("94107");
        // Places the ad view along the bottom edge: 480 − 44 = 436, so the banner covers y 436 to
        // 480 and its centre is (160, 458), the point openPage taps. release() hands ownership of
        // the view to the window and leaves adView empty.
        viewPublisher.onReceive = [this](TavoView& view) {
            view.setFrame(QRectF(0, 436, 320, 44));
            window.addSubview(adView.release());
        };
        window.makeKeyAndVisible();
    }
    ~SearchPageTest() override
    {
        // Only a TavoViewInternal at the front of the window has a controller to ask. Its
        // displayed ad's downloads must finish before the view is torn down.
        if (auto* shown = window.subviews().empty() ? nullptr : dynamic_cast<TavoViewInternal*>(window.subviews().front()))
            waitForDownloadsOf(shown->controller()->currentlyDisplayedAd());
        // Takes the view back out of the window as a unique_ptr and destroys it. Then whatever was
        // posted to the run loop runs, all while the reference server is still up.
        std::unique_ptr<View> gone = window.subviews().empty() ? nullptr : window.subviews().front()->removeFromSuperview();
        gone.reset();
        RunLoop::drainPosted();
        m_reference.stop();
        m_referenceThread.join();
    }

    // Port 0 lets the system pick a free port, read back through port(). Each connection serves
    // one request.
    static AdServer::Options referenceOptions()
    {
        AdServer::Options options;
        options.port = 0;
        options.requestsPerConnection = 1;
        return options;
    }
    QString reference(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_reference.port()) + path;
    }

    // A search ad's reply; without a suggestion URL or help page when not given.
    QByteArray searchReply(const std::optional<QString>& suggestionURL, const std::optional<QString>& helpURL) const
    {
        // Starts from the base fixture's text reply and adds the search fields. "21" becomes the
        // bar's placeholder, "22" is the help page, and suggestion_url is asked on each keystroke.
        // Either URL is left out entirely when an empty optional is passed.
        QJsonObject reply = QJsonDocument::fromJson(textReply(QStringLiteral("Search free sounds"))).object();
        reply[QStringLiteral("20")] = 1;
        reply[QStringLiteral("21")] = QStringLiteral("Find a sound");
        if (suggestionURL)
            reply[QStringLiteral("suggestion_url")] = *suggestionURL;
        if (helpURL)
            reply[QStringLiteral("22")] = *helpURL;
        return QJsonDocument(reply).toJson(QJsonDocument::Compact);
    }

    // Shows the ad of reply in the window and taps its banner: the page
    // slides in and settles.
    TavoSearchViewController& openPage(const QByteArray& reply)
    {
        // The fixture server answers the ad request with reply. The wait ends once the delegate
        // has seen any outcome.
        serveReply(reply);
        adView = TavoView::requestAdWithDelegate(&viewPublisher);
        EXPECT_TRUE(waitFor([&] { return viewPublisher.outcomes() > 0; }));
        // The controller comes from the first subview, which onReceive added.
        controller = static_cast<TavoViewInternal*>(window.subviews().at(0))->controller();
        banner = qobject_cast<TavoSearchAdView*>(controller->bannerOnScreen());
        EXPECT_TRUE(banner) << "a search ad gets the search banner";
        tap(QPointF(160, 458));
        // The tap on the banner must create the search controller at once. The clock then advances
        // so the animations finish before the page is returned.
        EXPECT_TRUE(controller->searchController());
        clock.advance(2); // the slide and the fade-in
        return *controller->searchController();
    }

    // A touch that begins and ends at one point under one touch id, so the application sees a tap
    // at screenPoint in window coordinates.
    void tap(const QPointF& screenPoint)
    {
        Application::sharedApplication().sendTouch(3, Touch::Phase::Began, screenPoint);
        Application::sharedApplication().sendTouch(3, Touch::Phase::Ended, screenPoint);
    }
    // The QLineEdit inside the page's search bar: QTest sends keys to it, and tests check its
    // focus and text.
    QLineEdit& field(TavoSearchViewController& page) { return *page.searchBar()->searchBar()->textField(); }
    bool repliesArrived(TavoSearchViewController& page)
    {
        // True once no suggestion download is running, false if waitFor gives up first. Callers
        // wrap it in ASSERT_TRUE so a timeout stops the test.
        return waitFor([&] { return page.activeSuggestionDownloadCount() == 0; });
    }
    // The fixture server's suggestion requests, as decoded queries.
    std::vector<QUrlQuery> suggestionRequests() const
    {
        // Only requests to /suggestions count. Their raw query strings are parsed so that tests
        // can read parameters by name.
        std::vector<QUrlQuery> queries;
        for (const HttpFixtureServer::Request& request : server.requests()) {
            if (request.path == "/suggestions")
                queries.emplace_back(QString::fromStdString(request.query));
        }
        return queries;
    }
    // Each call replaces the answer for later /suggestions requests, which lets a test change the
    // reply between keystrokes.
    void serveSuggestions(const QByteArray& body) { server.route("/suggestions", {200, body}); }

    Window window{QRectF(0, 0, 320, 480)};
    ViewPublisher viewPublisher;
    // Owns the ad view only until onReceive releases it into window.
    std::unique_ptr<TavoView> adView;
    std::shared_ptr<TavoController> controller;
    TavoSearchAdView* banner = nullptr;

private:
    AdServer m_reference;
    std::thread m_referenceThread;
};

// Typing "dru" sends three requests, for "d", "dr" and "dru", and none is cancelled. The slow
// route answers shorter texts later, yet the list must end as the suggestions for "dru" even
// though that reply came first. Cells carry their suggestion as reuse identifier: after "m" is
// added, row 0 still holds "drum roll" and keeps the same cell object.
TEST_F(SearchPageTest, ThreeQuickKeystrokesAskThreeTimesAndOnlyTheReplyForTheTextInTheBarFillsTheList)
{
    // The slow variant answers shorter texts later: the replies for "d" and
    // "dr" arrive after the one for "dru".
    TavoSearchViewController& page =
        openPage(searchReply(reference(QStringLiteral("/suggest/slow?ad=sound-search")), std::nullopt));
    EXPECT_TRUE(field(page).hasFocus()) << "the field has the keyboard";
    QTest::keyClicks(&field(page), "dru");
    EXPECT_EQ(page.activeSuggestionDownloadCount(), 3u) << "earlier requests are not cancelled";
    ASSERT_TRUE(repliesArrived(page));
    EXPECT_EQ(page.suggestionList(), SuggestionRoutes::suggestionsFor(QStringLiteral("dru")));
    EXPECT_FALSE(page.suggestionTable()->isHidden());
    ASSERT_EQ(page.suggestionTable()->numberOfRowsInSection(0), 2);
    TableViewCell* first = page.suggestionTable()->cellForRowAtIndexPath({0, 0});
    EXPECT_EQ(first->textLabel()->text(), "drum roll");
    EXPECT_EQ(first->textLabel()->font().pointSize(), 15.0);
    EXPECT_EQ(first->reuseIdentifier(), "drum roll");

    // A row whose suggestion stays keeps its cell.
    QTest::keyClicks(&field(page), "m");
    ASSERT_TRUE(repliesArrived(page));
    EXPECT_EQ(page.suggestionTable()->cellForRowAtIndexPath({0, 0}), first);
}

// Per row, typing "b" against a good reply fills two rows. Then the route switches to the unusable
// body and "e" is typed, after which the list is absent and the table is empty but still visible.
// Clearing the field at the end lets the next row start again from "b".
TEST_F(SearchPageTest, AnUnusableReplyEmptiesTheListWhichStaysVisible)
{
    serveSuggestions(R"({"data": ["bell", "bongo"]})");
    TavoSearchViewController& page = openPage(searchReply(server.url("/suggestions?ad=7"), std::nullopt));
    struct Row {
        int line;
        QByteArray body;
    };
    const Row rows[] = {
        {__LINE__, R"({"suggestions": ["bell"]})"}, // no "data"
        {__LINE__, R"({"data": []})"},               // nothing in it
        {__LINE__, R"({"data": "bell"})"},           // not an array
        {__LINE__, R"(["bell"])"},                   // not an object
        {__LINE__, "{\"data\": [\"be"},              // cut off
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        serveSuggestions(R"({"data": ["bell", "bongo"]})");
        QTest::keyClicks(&field(page), "b");
        ASSERT_TRUE(repliesArrived(page));
        ASSERT_EQ(page.suggestionTable()->numberOfRowsInSection(0), 2);
        serveSuggestions(row.body);
        QTest::keyClicks(&field(page), "e");
        ASSERT_TRUE(repliesArrived(page));
        EXPECT_EQ(page.suggestionList(), std::nullopt);
        EXPECT_EQ(page.suggestionTable()->numberOfRowsInSection(0), 0);
        EXPECT_FALSE(page.suggestionTable()->isHidden());
        field(page).clear();
    }
}

// The help web view shares the table's frame and starts as the root's last subview, in front of
// the list. Typing one letter moves it to the first position, behind the list. Deleting back to an
// empty field puts it in front again, hides and empties the table, and starts no request.
TEST_F(SearchPageTest, TypingCoversTheHelpPageAndClearingHidesTheListAndBringsItBack)
{
    serveSuggestions(R"({"data": ["gong"]})");
    TavoSearchViewController& page = openPage(
        searchReply(server.url("/suggestions"), reference(QStringLiteral("/search-help/sound-search"))));
    View* root = page.searchBar()->superview();
    WebView* help = page.webView();
    ASSERT_TRUE(help);
    EXPECT_EQ(root->subviews().back(), help) << "the help page starts in front of the list";
    EXPECT_EQ(help->frame(), page.suggestionTable()->frame());

    QTest::keyClicks(&field(page), "g");
    EXPECT_EQ(root->subviews().front(), help);
    ASSERT_TRUE(repliesArrived(page));
    EXPECT_FALSE(page.suggestionTable()->isHidden());

    QTest::keyClick(&field(page), Qt::Key_Backspace);
    EXPECT_EQ(root->subviews().back(), help);
    EXPECT_TRUE(page.suggestionTable()->isHidden());
    EXPECT_EQ(page.suggestionTable()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(page.activeSuggestionDownloadCount(), 0u) << "no request for an empty text";
}

// With no suggestion URL nothing is requested however much is typed, and with no help page no web
// view exists. The placeholder still comes from the reply.
TEST_F(SearchPageTest, AnAdWithoutSuggestionURLOrHelpPageNeverAsksAndShowsNoPage)
{
    TavoSearchViewController& page = openPage(searchReply(std::nullopt, std::nullopt));
    EXPECT_EQ(page.webView(), nullptr);
    EXPECT_EQ(page.searchBar()->placeholder(), "Find a sound");
    QTest::keyClicks(&field(page), "abc");
    EXPECT_EQ(page.activeSuggestionDownloadCount(), 0u);
    EXPECT_TRUE(page.suggestionTable()->isHidden());
    EXPECT_TRUE(suggestionRequests().empty());
}

// Eight keystrokes give eight requests, whose query values are the eight prefixes of "a&b=c+d?".
// Sorting puts them in length order because each is a prefix of the next. Each request must have
// exactly three parameters (query, ad, d[pc]), so the typed &, = and ? stay inside the query value
// instead of starting new parameters.
TEST_F(SearchPageTest, TypedTextStaysOneValueBesideTheDemographics)
{
    serveSuggestions(R"({"data": ["x"]})");
    TavoSearchViewController& page = openPage(searchReply(server.url("/suggestions?ad=7"), std::nullopt));
    QTest::keyClicks(&field(page), "a&b=c+d?");
    ASSERT_TRUE(repliesArrived(page));
    // One request per keystroke, in whatever order they reached the server.
    QStringList queries;
    for (const QUrlQuery& request : suggestionRequests()) {
        queries.append(request.queryItemValue("query", QUrl::FullyDecoded));
        EXPECT_EQ(request.queryItemValue("ad"), "7");
        EXPECT_EQ(request.queryItemValue("d[pc]"), "94107");
        EXPECT_EQ(request.queryItems().size(), 3) << "no parameter split off the typed text";
    }
    queries.sort();
    EXPECT_EQ(queries, QStringList({"a", "a&", "a&b", "a&b=", "a&b=c", "a&b=c+", "a&b=c+d", "a&b=c+d?"}));
}

TEST_F(SearchPageTest, ATappedSuggestionIsSearchedForExactlyAndTheFailedClickClosesThePage)
{
    // The suggestion holds &, = and quotes, to show that it reaches the click body unchanged.
    // /click answers 500, so the click fails.
    const QString suggestion = QStringLiteral("drum & bass = \"loud\"");
    serveSuggestions(QJsonDocument(QJsonObject{{"data", QJsonArray{suggestion, "drum solo"}}}).toJson());
    server.route("/click", {500, "no"});
    TavoSearchViewController& page = openPage(searchReply(server.url("/suggestions"), std::nullopt));
    // This second reference keeps the page object alive whatever the controller later does with
    // its own pointer, so page can still be queried at the end.
    const std::shared_ptr<TavoSearchViewController> held = controller->searchController();
    QTest::keyClicks(&field(page), "dr");
    ASSERT_TRUE(repliesArrived(page));
    TableViewCell* cell = page.suggestionTable()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);

    // The cell's centre is converted to window coordinates, which tap passes to the application.
    tap(cell->convertPointToView(cell->bounds().center(), nullptr));
    EXPECT_EQ(page.searchBar()->text(), suggestion);
    EXPECT_FALSE(page.searchBar()->searchBar()->isEditable());
    EXPECT_FALSE(page.searchBar()->searchBar()->showsCancelButton());
    EXPECT_EQ(page.suggestionTable()->superview(), nullptr);
    ASSERT_TRUE(page.spinner());
    EXPECT_EQ(page.spinner()->frame().size(), QSizeF(25, 25));

    ASSERT_TRUE(waitFor([&] { return requestCount("/click") == 1; }));
    // Returns the first recorded /click request, which the wait above ensures exists. The empty
    // Request only gives the lambda a value on every path.
    const HttpFixtureServer::Request click = [&] {
        for (const HttpFixtureServer::Request& request : server.requests()) {
            if (request.path == "/click")
                return request;
        }
        return HttpFixtureServer::Request{};
    }();
    EXPECT_EQ(click.method, "POST");
    // The click is a POST whose JSON body carries the tapped text as query and the postal code as
    // d[pc].
    const QJsonObject data = QJsonDocument::fromJson(click.body).object();
    EXPECT_EQ(data.value("query").toString(), suggestion);
    EXPECT_EQ(data.value("d[pc]").toString(), "94107");

    // The click fails: the page goes.
    const std::shared_ptr<TavoAd> ad = controller->currentlyDisplayedAd();
    // Waits until the ad leaves ReportingClick, that is until the failed click has been handled,
    // before running the closing animations.
    ASSERT_TRUE(waitFor([&] { return ad->state() != TavoAd::State::ReportingClick; }));
    clock.advance(2); // the fade-out and the slide back
    EXPECT_FALSE(page.isKeyWindow());
    EXPECT_EQ(TavoModalViewController::onScreenModalViewController(), nullptr);
    EXPECT_TRUE(Application::sharedApplication().keyWindow() == &window);
}

TEST_F(SearchPageTest, ASearchWhoseAddressGoesToAnotherProgramClosesThePage)
{
    // "6" set to "sms" with a click that redirects to an sms: address. Return submits the typed
    // text, and the application records that address as opened. The page then closes and key
    // status returns to the test window.
    QJsonObject reply = QJsonDocument::fromJson(searchReply(std::nullopt, std::nullopt)).object();
    reply[QStringLiteral("6")] = QStringLiteral("sms");
    serveClickRedirect(QStringLiteral("sms:5550100"));
    TavoSearchViewController& page = openPage(QJsonDocument(reply).toJson());
    QTest::keyClicks(&field(page), "bell");
    QTest::keyClick(&field(page), Qt::Key_Return);
    ASSERT_TRUE(page.spinner());
    const std::shared_ptr<TavoAd> ad = controller->currentlyDisplayedAd();
    ASSERT_TRUE(waitFor([&] { return ad->state() != TavoAd::State::ReportingClick; }));
    EXPECT_EQ(Application::sharedApplication().openedURLs().back(), QUrl("sms:5550100"));
    clock.advance(2);
    EXPECT_FALSE(page.isKeyWindow());
    EXPECT_TRUE(Application::sharedApplication().keyWindow() == &window);
}

TEST_F(SearchPageTest, HostileSuggestionsAreShownAsPlainText)
{
    // Markup, entity text, a newline and an empty string must each appear in a label exactly as
    // given, and the typed "<i>" stays literal text in the field. Rendering the whole window at
    // the end must complete.
    const QStringList hostile = {QStringLiteral("<b>bold</b>"), QStringLiteral("<img src=\"http://127.0.0.1:1/x\">"),
                                 QStringLiteral("&amp; &lt;"), QStringLiteral("line\nbreak"), QString()};
    serveSuggestions(QJsonDocument(QJsonObject{{"data", QJsonArray::fromStringList(hostile)}}).toJson());
    TavoSearchViewController& page = openPage(searchReply(server.url("/suggestions"), std::nullopt));
    QTest::keyClicks(&field(page), "<i>");
    ASSERT_TRUE(repliesArrived(page));
    EXPECT_EQ(field(page).text(), "<i>");
    ASSERT_EQ(page.suggestionTable()->numberOfRowsInSection(0), hostile.size());
    for (int row = 0; row < hostile.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(page.suggestionTable()->cellForRowAtIndexPath({0, row})->textLabel()->text(), hostile[row]);
    }
    (void)page.searchBar()->window()->renderToImage(); // draws without trouble
}

// Builds banners at two widths from a shown search ad and checks the layout arithmetic. The bar
// starts at 45 and ends 4 points before the label, which itself ends 4 points before the right
// edge. The label is at most 40 wide, so at width 320 the bar is at least 320 − 45 − 40 − 4 = 231
// points wide.
TEST_F(SearchPageTest, TheBannersSearchBarIsTheWidthLeftBetweenTileAndLabel)
{
    serveReply(searchReply(std::nullopt, std::nullopt));
    adView = TavoView::requestAdWithDelegate(&viewPublisher);
    ASSERT_TRUE(waitFor([&] { return viewPublisher.outcomes() > 0; }));
    const std::shared_ptr<TavoAd> ad = static_cast<TavoViewInternal*>(window.subviews().at(0))->controller()->currentlyDisplayedAd();
    const Font label = *Font::fontWithName(QStringLiteral("Helvetica"), 9.5);
    // Measured within a 40 × 44 box, so the width the formulas below subtract stays at most 40, as
    // the check in the loop confirms.
    const double labelWidth = StringDrawing::sizeWithFont(QStringLiteral("Ads by Tavo"), label, QSizeF(40, 44)).width();
    struct Row {
        int line;
        double width;
    };
    for (const Row& row : {Row{__LINE__, 320}, Row{__LINE__, 480}}) {
        SCOPED_TRACE(row.line);
        TavoSearchAdView view(QRectF(0, 0, row.width, 44));
        view.setAd(ad);
        // The 38-point picture's tile ends at 6 + 39.
        EXPECT_DOUBLE_EQ(view.searchBarRect().x(), 45);
        EXPECT_DOUBLE_EQ(view.searchBarRect().width(), row.width - 45 - labelWidth - 4.0);
        EXPECT_LE(labelWidth, 40.0);
        EXPECT_DOUBLE_EQ(view.labelRect().right(), row.width - 4.0);
        // The picture: the tile's blue at the left, the field's white in the bar.
        const QImage picture = view.renderToImage(1.0);
        EXPECT_EQ(QColor(picture.pixel(25, 22)), QColor(Qt::blue));
        EXPECT_EQ(QColor(picture.pixel(int(view.searchBarRect().right() - 20), 22)), QColor(Qt::white));
    }
}

} // namespace
