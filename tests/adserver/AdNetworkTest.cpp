/*
 * Runs the ad component against the reference ad server across its routes: the rotation, the rich
 * gallery, test ads, a store ad's affiliate chain, landing pages, pixels and failure modes. The
 * constructor starts the server on a free port in its own thread and points the component's
 * environment at it, store hosts included; the destructor stops the server and joins the thread.
 * loadAd shares one publisher and one set of reports across calls, and fetch does a plain GET
 * through the component's downloader. Each test then checks what the server counted through its
 * stats.
 */
#include "AdNetworkRoutes.h"
#include "AdServer.h"
#include "RichGallery.h"

#include "ads/AdReports.h"
#include "ads/TestPublisher.h"
#include "service/ServiceTest.h"
#include "service/QtPrinters.h"
#include "support/EventLoopWait.h"
#include "platform/core/Log.h"
#include "tavo/flex/TavoFlexAd.h"
#include "tavo/flex/TavoFlexAdContainerView.h"
#include "tavo/service/TavoITunesURLCleaner.h"
#include "tavo/service/TavoITunesURLCleanerDelegate.h"
#include "tavo/service/TavoURLDownload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <thread>

using namespace testing;

namespace {

using State = TavoAd::State;

// The reference server in-process on a free port, answering as the store
// hosts too, with the ad component pointed at it.
class AdNetworkTest : public ServiceTest {
protected:
    // A constructor cannot use ASSERT, so a failed start throws instead, before the thread or the
    // environment is set up.
    AdNetworkTest()
        : m_server(options())
    {
        QString error;
        if (!m_server.start(&error))
            throw std::runtime_error(error.toStdString());
        m_thread = std::thread([this] { m_server.run(); });
        setEnvironment("TAVO_AD_SERVER_URL", (baseURL() + "/ad_source.php").toUtf8());
        setEnvironment("TAVO_STATIC_URL", baseURL().toUtf8());
        // The store hosts come from the server's own routes as text, so the component and the
        // server agree on which hosts count as store hosts.
        setEnvironment("TAVO_STORE_HOSTS", network().storeHosts().text().toUtf8());
    }
    ~AdNetworkTest() override
    {
        m_server.stop();
        m_thread.join();
    }

    static AdServer::Options options()
    {
        AdServer::Options options;
        options.port = 0;
        options.requestsPerConnection = 1;
        return options;
    }
    QString baseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()); }
    AdNetworkRoutes& network() { return m_server.adNetwork(); }
    const AdServerStats& stats() { return network().stats(); }

    std::shared_ptr<TavoAd> loadAd()
    {
        auto ad = TavoAd::create();
        ad->setDelegate(&publisher);
        ad->setAdDelegate(reports);
        // Counting from the outcomes already seen lets several loadAd calls share one AdReports:
        // each call waits for at least one more success or failure.
        const int before = reports->outcomes();
        ad->request();
        EXPECT_TRUE(EventLoopWait::until([&] { return reports->outcomes() > before; }));
        return ad;
    }
    // A plain GET of a path on the server; the body, or nothing on failure.
    std::optional<QByteArray> fetch(const QString& path)
    {
        auto download = TavoURLDownload::create();
        std::optional<QByteArray> body;
        bool done = false;
        // The fixture itself is the download's delegate. Only the success selector fills body, so
        // any failure returns nullopt.
        download->setDelegate(this);
        download->setSuccessSelector([&](TavoURLDownload& d) { body = d.data(); done = true; });
        download->setFailureSelector([&](TavoURLDownload&) { done = true; });
        download->loadContentsOfURLAtString(baseURL() + path);
        EXPECT_TRUE(EventLoopWait::until([&] { return done; }));
        return body;
    }

    TestPublisher publisher;
    std::shared_ptr<AdReports> reports = std::make_shared<AdReports>();

private:
    AdServer m_server;
    std::thread m_thread;
};

struct CleanerReports : TavoITunesURLCleanerDelegate {
    std::vector<QUrl> urls;
    void cleaner(TavoITunesURLCleaner&, const QUrl& url) override { urls.push_back(url); }
};

TEST_F(AdNetworkTest, EveryAdOfTheRotationLoadsAndEachRefreshShowsTheNext)
{
    const QList<AdCatalog::Ad>& catalog = network().catalog().ads();
    QString previous;
    // Makes one more load than the catalog holds, so the last pass wraps round to the first ad.
    // With, say, 5 ads, i runs 0 to 5 and i = 5 picks index 0, which is why the first ad is served
    // 2 times.
    for (qsizetype i = 0; i < catalog.size() + 1; ++i) {
        const AdCatalog::Ad& expected = catalog.at(i % catalog.size());
        SCOPED_TRACE(expected.id.toStdString());
        auto ad = loadAd();
        ASSERT_EQ(ad->state(), State::Ready);
        EXPECT_EQ(ad->text(), expected.text);
        EXPECT_EQ(ad->action(), expected.action);
        // Consecutive ads must differ in text, so a refresh that repeated the same ad fails here.
        EXPECT_NE(ad->text(), previous);
        previous = ad->text().value_or(QString());
        if (expected.kind == AdCatalog::Kind::Rich) {
            EXPECT_TRUE(ad->reply().markup()) << "a rich ad of the gallery";
            continue;
        }
        // Medium is 1 for banners, 2 for search ads and 0 for the other kinds. Rich ads skip these
        // checks through the continue above.
        const int medium = expected.kind == AdCatalog::Kind::Banner ? 1 : expected.kind == AdCatalog::Kind::Search ? 2 : 0;
        EXPECT_EQ(ad->medium(), medium);
        EXPECT_FALSE(ad->userImage().isNull());
        EXPECT_FALSE(ad->actionImage().isNull()) << "every ad names an icon the server has";
    }
    EXPECT_EQ(reports->failures, 0);
    EXPECT_EQ(stats().hits(catalog.first().id, "served"), 2);
}

// Each reply of the rich gallery goes through the component's building:
// every element of the markup becomes a view, with nothing to complain of.
TEST_F(AdNetworkTest, EveryRichGalleryAdBuildsEveryElement)
{
    // The capture spans the whole loop, so a message logged while building any gallery ad fails
    // the final check.
    const Log::Capture log;
    for (const QString& name : RichGallery::names()) {
        SCOPED_TRACE(name.toStdString());
        // Points the ad server URL straight at one gallery reply file, so the request returns that
        // rich markup instead of an ad from the rotation.
        setEnvironment("TAVO_AD_SERVER_URL", (baseURL() + "/static/iphone/rich/" + name + ".json").toUtf8());
        auto ad = loadAd();
        ASSERT_EQ(ad->state(), State::Ready);
        ASSERT_TRUE(ad->flexAd() && ad->flexAd()->containerView());
        const std::optional<QJsonObject> markup = RichGallery::markup(name, baseURL());
        ASSERT_TRUE(markup);
        // Expects one container subview for each element of the markup's "v" array.
        EXPECT_EQ(qsizetype(ad->flexAd()->containerView()->subviews().size()), (*markup)["v"].toArray().size());
    }
    EXPECT_THAT(log.messages(), IsEmpty());
    EXPECT_EQ(reports->failures, 0);
}

TEST_F(AdNetworkTest, TestAdsCarryTheRequestedAction)
{
    // With testAd set, the server answers with a test ad that carries whatever action testAction
    // names, even an action such as "dance".
    publisher.testAd = true;
    for (const QString action : {"url", "sms", "itunes", "dance"}) {
        SCOPED_TRACE(action.toStdString());
        publisher.testAction = action;
        auto ad = loadAd();
        ASSERT_EQ(ad->state(), State::Ready);
        EXPECT_EQ(ad->action(), action);
        EXPECT_THAT(ad->text()->toStdString(), HasSubstr("Test ad"));
    }
    // The four test ads, one for each action, are all counted under the id "test".
    EXPECT_EQ(stats().hits("test", "served"), 4);
}

TEST_F(AdNetworkTest, AStoreAdsClickLeadsThroughTheAffiliateChainToTheMainStoreHost)
{
    auto ad = loadAd(); // the first of the rotation: Boing Pro, action "app"
    ASSERT_EQ(ad->action(), "app");
    // The server keeps the click body as lastClickBody, and the check below expects exactly the
    // compact JSON that was sent.
    ad->clickWithData(JSONValue::object({{"interactions", JSONValue::array({"0,160,22,1.250000"})}}));
    ASSERT_TRUE(EventLoopWait::until([&] { return reports->clickOutcomes() > 0; }));
    ASSERT_EQ(reports->clickSuccesses, 1);
    EXPECT_EQ(stats().hits("boing-pro", "clicks"), 1);
    EXPECT_EQ(network().stats().toJson()["ads"].toObject()["boing-pro"].toObject()["lastClickBody"].toString(),
              R"({"interactions":["0,160,22,1.250000"]})");

    const QUrl redirect(reports->clickResponse->value(u"redirect_url")->toString());
    EXPECT_TRUE(TavoITunesURLCleaner::isITunesURL(redirect)) << redirect.toString().toStdString();
    CleanerReports cleaned;
    // The cleaner is kept in a local so that it lives through the wait. The server counts each hop
    // it follows, the affiliate, store redirect and store page, once each.
    auto cleaner = TavoITunesURLCleaner::create(redirect, &cleaned);
    ASSERT_TRUE(EventLoopWait::until([&] { return !cleaned.urls.empty(); }));
    EXPECT_THAT(cleaned.urls, ElementsAre(QUrl("http://127.0.0.2/app/boing-pro?mt=8&ref=boing-pro")));
    EXPECT_EQ(stats().hits("boing-pro", "affiliate"), 1);
    EXPECT_EQ(stats().hits("boing-pro", "store redirects"), 1);
    EXPECT_EQ(stats().hits("boing-pro", "store pages"), 1);
}

// A web ad's click leads to its landing page, which links to each kind of
// page the embedded browser treats in its own way.
TEST_F(AdNetworkTest, AWebAdsLandingPageLinksToEveryKindOfPage)
{
    publisher.testAd = true;
    publisher.testAction = "url";
    auto ad = loadAd();
    ad->click();
    ASSERT_TRUE(EventLoopWait::until([&] { return reports->clickOutcomes() > 0; }));
    const QUrl landing(reports->clickResponse->value(u"redirect_url")->toString());
    EXPECT_EQ(landing.path(), "/landing/test");

    const std::optional<QByteArray> page = fetch(landing.path());
    ASSERT_TRUE(page);
    // The affiliate link joins the affiliate host from the store hosts to the landing page's port,
    // so it still leads to this server.
    const QString affiliate = QStringLiteral("http://%1:%2/affiliate/boing-pro")
                                  .arg(network().storeHosts().affiliateHost())
                                  .arg(landing.port());
    // Each link is matched as the start of an href value, so a link that carries extra text after
    // it still matches.
    for (const QString& link : {baseURL() + "/landing/more", QString("tel:5550100"),
                                QString("mailto:hello@boing.example?subject=Boing"), affiliate,
                                QString("http://maps.google.com/maps"), QString("http://www.youtube.com/watch?v=boing"),
                                baseURL() + "/landing/slow", QString("http://boing.invalid/")}) {
        EXPECT_TRUE(page->contains(("href=\"" + link).toUtf8())) << link.toStdString();
    }
    const std::optional<QByteArray> more = fetch("/landing/more");
    ASSERT_TRUE(more);
    EXPECT_TRUE(more->contains("<title>More sounds</title>"));
}

TEST_F(AdNetworkTest, PixelsAreCounted)
{
    loadAd();
    loadAd();
    // The two loads above move the rotation on, so this third ad is the banner, as medium() == 1
    // confirms.
    auto banner = loadAd(); // the third: a banner image, whose first drawing fires the pixels
    ASSERT_EQ(banner->medium(), 1);
    // Two explicit pixel loads still leave one cpm hit and one tracking hit, so a repeated load
    // does not count again.
    banner->loadAccountingPixel();
    banner->loadAccountingPixel();
    // A pixelDownloadCount of zero means no pixel download is still pending, so the stats are read
    // only after the server has seen them all.
    ASSERT_TRUE(EventLoopWait::until([&] { return banner->pixelDownloadCount() == 0; }));
    EXPECT_EQ(stats().hits("drum-kit", "cpm"), 1);
    EXPECT_EQ(stats().hits("drum-kit", "tracking"), 1);
    EXPECT_EQ(stats().total("cpm"), 1);
}

TEST_F(AdNetworkTest, FailureModesFailTheAdCleanly)
{
    // Each mode is set through the control route and echoed back in its JSON answer. The next ad
    // must then fail, and failures must rise by exactly one.
    for (const char* mode : {"status:503", "empty", "malformed", "not-an-object", "incomplete", "bad-image"}) {
        SCOPED_TRACE(mode);
        const std::optional<QByteArray> answer = fetch(QStringLiteral("/control/fail-mode?mode=%1").arg(mode));
        ASSERT_TRUE(answer);
        EXPECT_EQ(QJsonDocument::fromJson(*answer).object()["failMode"].toString(), mode);
        const int failures = reports->failures;
        auto ad = loadAd();
        EXPECT_EQ(ad->state(), State::Failed);
        EXPECT_EQ(reports->failures, failures + 1);
    }
    // An unknown mode is refused, so fetch gives nullopt; the message records the expected status,
    // 400.
    EXPECT_EQ(fetch("/control/fail-mode?mode=sometimes"), std::nullopt) << "400";
    // A 0.2-second delay still yields a ready ad; mode none then brings back normal serving.
    ASSERT_TRUE(fetch("/control/fail-mode?mode=delay:0.2"));
    EXPECT_EQ(loadAd()->state(), State::Ready);
    ASSERT_TRUE(fetch("/control/fail-mode?mode=none"));
    EXPECT_EQ(loadAd()->state(), State::Ready);
    // If the stats fetch fails, value_or("") gives an empty document, and the checks below fail on
    // an empty object.
    const QJsonObject shown = QJsonDocument::fromJson(fetch("/stats").value_or("")).object();
    EXPECT_EQ(shown["failMode"].toString(), "none");
    EXPECT_GE(shown["totals"].toObject()["served"].toInt(), 4);
}

TEST(FailureModeText, ParsesTheModesAndRefusesOthers)
{
    // Every accepted text round-trips: parse takes it, and text() gives back the same string.
    for (const char* text : {"none", "status:404", "delay:1.5", "malformed", "empty", "not-an-object",
                             "incomplete", "bad-image"}) {
        const std::optional<FailureMode::Mode> mode = FailureMode::parse(text);
        ASSERT_TRUE(mode) << text;
        EXPECT_EQ(mode->text(), text);
    }
    // Refused inputs: an empty text, statuses 99 and 600 on either side of the accepted 404, a
    // non-numeric status, delays of -1 and 31 around the accepted 1.5, and an unknown word.
    for (const char* text : {"", "status:99", "status:600", "status:x", "delay:-1", "delay:31", "broken"})
        EXPECT_FALSE(FailureMode::parse(text).has_value()) << text;
}

} // namespace
