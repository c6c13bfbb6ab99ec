/*
 * Checks how an ad request is built from the publisher's answers and from device facts, and what
 * actually reaches the server. buildParams yields an ordered list of parameters. It holds the
 * fixed entries, the device identifier and bundle entries, the optional targeting, the language
 * "l", and then search and keywords. The tests compare whole lists, so order counts as much as
 * content. Further tests cover query escaping, the privacy switches and the ledger file that
 * records what was sent, the endpoint, and the browser icons that must be cached before the ad
 * request goes out.
 */
#include "AdTest.h"

#include "platform/device/Device.h"
#include "platform/core/Log.h"
#include "platform/device/TestPositionSource.h"
#include "service/QtPrinters.h"
#include "support/EventLoopWait.h"
#include "tavo/ads/TavoAdRequest.h"
#include "tavo/ads/TavoClassRegistry.h"
#include "tavo/ads/TavoView.h"
#include "tavo/service/TavoAppData.h"
#include "tavo/service/TavoImageCache.h"
#include "tavo/service/TavoLocationManager.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QStringList>

using namespace testing;

namespace {

using Parameters = TavoAdRequest::Parameters;
using State = TavoAd::State;

class TavoAdRequestTest : public AdTest {
protected:
    // The request sends the first language, so "l" is "fr" in every expected list.
    TavoAdRequestTest() { setLanguages(QVariantList{"fr", "en"}); }

    TavoAdRequest request() { return TavoAdRequest(&publisher, 0); }

    // What every request of this program carries before the optional parts.
    static Parameters fixedParameters(const QString& adType = QStringLiteral("bar"))
    {
        // These values are the ones the test environment and publisher supply. They are compared
        // verbatim and never parsed.
        return {{"s", "a3f07c19e52b846"}, {"f", "jsonp"}, {"v", "95547963-zQRD-3835hr457hathp94"},
                {"ex", "1"}, {"client_sdk", "1"}, {"ad_type", adType}};
    }
    static Parameters deviceAndBundle()
    {
        const TavoAppData& appData = TavoAppData::sharedAppData();
        return {{"isu", *Device::current().uniqueIdentifier(Device::IdentifierRule::kept())},
                {"pub_data[display_name]", *appData.bundleDisplayName()},
                {"pub_data[name]", *appData.bundleName()},
                {"pub_data[identifier]", *appData.bundleIdentifier()}};
    }
};

TEST_F(TavoAdRequestTest, ParametersFollowThePublishersAnswersInOrder)
{
    const Date now = Date::now();
    struct Row {
        int line;
        std::function<void(TestPublisher&)> answers;
        Parameters afterBundle; // between the bundle's entries and "l"
        Parameters afterLanguage;
    };
    const Row rows[] = {
        {__LINE__, [](TestPublisher&) {}, {}, {}}, // only publisherId: no targeting at all
        {__LINE__, [](TestPublisher& p) { p.testAd = true; p.testAction = "itunes"; },
         {{"m", "test"}, {"test_action", "itunes"}}, {}},
        {__LINE__, [](TestPublisher& p) { p.testAd = true; }, {{"m", "test"}}, {}},
        {__LINE__, [](TestPublisher& p) { p.testAd = false; p.testAction = "url"; }, {}, {}},
        {__LINE__, [&](TestPublisher& p) {
             p.mayAskForLocationAnswer = true;
             p.locationAnswer = TavoDelegate::LocationAnswer::answer(Location(1.5, -2.25, 10, now));
         }, {{"d[coord]", "1.500000,-2.250000"}}, {}},
        {__LINE__, [&](TestPublisher& p) { // the publisher's location is not asked for
             p.mayAskForLocationAnswer = false;
             p.locationAnswer = TavoDelegate::LocationAnswer::answer(Location(1.5, -2.25, 10, now));
         }, {}, {}},
        {__LINE__, [](TestPublisher& p) { // implemented, no answer: nothing, not even the device's
             p.mayAskForLocationAnswer = true;
             // A location question that gets no answer suppresses the device's stored position
             // too.
             p.locationAnswer = TavoDelegate::LocationAnswer::noLocation();
         }, {}, {}},
        {__LINE__, [](TestPublisher& p) {
             // The birthday is sent as yyyyMMdd. The next row shows the year padded to four digits
             // (987 becomes "0987").
             p.postal = "10115"; p.area = "030"; p.genderAnswer = "f"; p.birthday = QDate(1984, 2, 9);
             p.search = "drum kits"; p.keywordsAnswer = "sounds,fun";
         }, {{"d[pc]", "10115"}, {"d[ac]", "030"}, {"d[gender]", "f"}, {"d[dob]", "19840209"}},
         {{"search", "drum kits"}, {"k", "sounds,fun"}}},
        {__LINE__, [](TestPublisher& p) { p.birthday = QDate(987, 12, 31); }, {{"d[dob]", "09871231"}}, {}},
    };
    // A fresh stored position, so the rows prove that the publisher's answer, or nothing at all,
    // is sent in its place.
    TavoLocationManager::sharedManager().setLocationString(QStringLiteral("48.100000,11.500000"));
    TavoLocationManager::sharedManager().setLastUpdated(now);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // A new publisher for each row, so that answers from the previous row do not carry over.
        publisher = TestPublisher();
        row.answers(publisher);
        const Parameters built = request().buildParams();
        const Parameters expected = fixedParameters() + deviceAndBundle() + row.afterBundle
            + Parameters{{"l", "fr"}} + row.afterLanguage;
        EXPECT_EQ(built, expected);
        // The publisher is asked about its location exactly once when that is allowed, and never
        // otherwise.
        EXPECT_EQ(publisher.locationQuestions, publisher.mayAskForLocationAnswer.value_or(false) ? 1 : 0);
    }
    EXPECT_EQ(positionSource->startCount(), 0) << "the device's location was never woken";
}

TEST_F(TavoAdRequestTest, WithoutThePublishersLocationTheDevicesStoredOneIsSent)
{
    publisher.mayAskForLocationAnswer = true;
    // With nothing stored there are no parameters, but a fresh position is requested from the
    // device.
    const Parameters nothingStored = request().userDemographicInfo();
    EXPECT_EQ(nothingStored, Parameters());
    EXPECT_EQ(positionSource->startCount(), 1) << "asked for a fresh position";

    TavoLocationManager::sharedManager().setLocationString(QStringLiteral("48.100000,11.500000"));
    TavoLocationManager::sharedManager().setLastUpdated(Date::fromTimeIntervalSince1970(1234567890.25));
    // The timestamp is seconds since 1970 with six decimals: 1234567890.25 becomes
    // "1234567890.250000".
    EXPECT_EQ(request().userDemographicInfo(),
              (Parameters{{"d[coord]", "48.100000,11.500000"}, {"d[coord_timestamp]", "1234567890.250000"}}));
}

TEST_F(TavoAdRequestTest, FormatClassesAndMissingFacts)
{
    // A full-screen ad, a registered companion library, no device identifier.
    const Parameters bundle = deviceAndBundle().mid(1);
    setEnvironment("TAVO_DEVICE_ID", QByteArray());
    TavoClassRegistry::registerClassNamed(QStringLiteral("TapjoyConnect"));
    // A registered class adds "pub_data[tj]" right after the fixed entries. It is unregistered
    // straight after building, so no later request carries it.
    Parameters built = TavoAdRequest(&publisher, 1).buildParams();
    TavoClassRegistry::unregisterClassNamed(QStringLiteral("TapjoyConnect"));
    Parameters expected = fixedParameters(QStringLiteral("full_screen")) + Parameters{{"pub_data[tj]", "1"}}
        + bundle + Parameters{{"l", "fr"}};
    EXPECT_EQ(built, expected);
    EXPECT_FALSE(TavoClassRegistry::isClassPresent(QStringLiteral("ARRollerView")));

    publisher.publisherIdAnswer.reset();
    // Without a publisher id no query can be built, and buildParams throws.
    EXPECT_THROW(request().buildParams(), std::exception);
}

TEST_F(TavoAdRequestTest, QueryEscaping)
{
    struct Row {
        int line;
        QString text;
        QString asKey;
        QString asValue;
    };
    // Keys keep "&", "=", "?" and "+", while values encode them, so a value can never start a new
    // parameter. Unreserved characters and the other reserved characters stay as they are. Text
    // beyond ASCII is encoded as UTF-8 bytes.
    const Row rows[] = {
        {__LINE__, "free sounds", "free%20sounds", "free%20sounds"},
        // what separates or encodes parameters stays in keys only
        {__LINE__, "a&b=c?d+e", "a&b=c?d+e", "a%26b%3Dc%3Fd%2Be"},
        {__LINE__, "/:@!$'()*,;[]", "/:@!$'()*,;[]", "/:@!$'()*,;[]"}, // the other reserved characters stay
        {__LINE__, "d[coord]", "d[coord]", "d[coord]"},
        {__LINE__, "100% \"loud\" <now>", "100%25%20%22loud%22%20%3Cnow%3E", "100%25%20%22loud%22%20%3Cnow%3E"},
        {__LINE__, "#1 {x}|^`\\", "%231%20%7Bx%7D%7C%5E%60%5C", "%231%20%7Bx%7D%7C%5E%60%5C"},
        {__LINE__, "tab\there\n", "tab%09here%0A", "tab%09here%0A"},
        {__LINE__, "-._~", "-._~", "-._~"},
        {__LINE__, QString::fromUtf8("Café Ölmühle"), "Caf%C3%A9%20%C3%96lm%C3%BChle",
         "Caf%C3%A9%20%C3%96lm%C3%BChle"}, // UTF-8 beyond ASCII
        {__LINE__, QString::fromUtf8("\xF0\x9F\x94\x8A"), "%F0%9F%94%8A", "%F0%9F%94%8A"},
        {__LINE__, "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(TavoAdRequest::escapedQueryKey(row.text), row.asKey);
        EXPECT_EQ(TavoAdRequest::escapedQueryValue(row.text), row.asValue);
    }

    EXPECT_EQ(TavoAdRequest::queryStringFromDictionary({}), "");
    // Pairs are joined with "&" in the order given, and an empty value still gives "s=".
    EXPECT_EQ(TavoAdRequest::queryStringFromDictionary({{"k", "a b"}, {"d[pc]", "x&y"}, {"s", ""}}),
              "k=a%20b&d[pc]=x%26y&s=");
}

TEST_F(TavoAdRequestTest, PublisherTextCannotAddParameters)
{
    // A search text made to look like more parameters stays one value: the
    // server must not turn it into a test ad with an "sms" action.
    cacheBrowserIcons();
    // Both texts imitate extra parameters. The checks below show that each stays one decoded
    // value.
    publisher.search = "drums&m=test&test_action=sms";
    publisher.keywordsAnswer = "a+b=c#d";
    serveReply("{}");
    requestAndWait(makeAd());

    const std::vector<HttpFixtureServer::Request> seen = server.requests();
    auto sent = std::find_if(seen.begin(), seen.end(), [](const auto& r) { return r.path == "/ad_source.php"; });
    ASSERT_NE(sent, seen.end());
    const QUrlQuery query(QString::fromStdString(sent->query));
    EXPECT_EQ(query.queryItemValue("search", QUrl::FullyDecoded), "drums&m=test&test_action=sms");
    EXPECT_EQ(query.queryItemValue("k", QUrl::FullyDecoded), "a+b=c#d");
    EXPECT_FALSE(query.hasQueryItem("m"));
    EXPECT_FALSE(query.hasQueryItem("test_action"));
    // The item count equals that of buildParams, so no extra parameter was split off from the
    // search or the keywords.
    EXPECT_EQ(query.queryItems().size(), request().buildParams().size()) << sent->query;
}

TEST_F(TavoAdRequestTest, TheQueryReachesTheServerAsBuilt)
{
    cacheBrowserIcons();
    publisher.keywordsAnswer = "free sounds & more";
    publisher.postal = "100%";
    publisher.search = QString::fromUtf8("kaffee käse");
    serveReply("{}");
    auto ad = makeAd();
    // Built separately with the same publisher, so the query on the wire can be compared with it
    // byte for byte.
    const QString built = TavoAdRequest::queryStringFromDictionary(request().buildParams());
    requestAndWait(ad);

    const std::vector<HttpFixtureServer::Request> seen = server.requests();
    auto sent = std::find_if(seen.begin(), seen.end(), [](const auto& r) { return r.path == "/ad_source.php"; });
    ASSERT_NE(sent, seen.end());
    EXPECT_EQ(sent->method, "GET");
    EXPECT_EQ(sent->query, built.toStdString());
    EXPECT_THAT(sent->query, HasSubstr("k=free%20sounds%20%26%20more"));
    EXPECT_THAT(sent->query, HasSubstr("d[pc]=100%25"));
    // The header carries the same kept identifier that "isu" sends.
    EXPECT_EQ(sent->header("X-TAVO-ISU"), Device::current().uniqueIdentifier(Device::IdentifierRule::kept())->toStdString());
}

TEST_F(TavoAdRequestTest, PrivacySwitchesKeepFieldsAtHomeAndTheLedgerSaysWhatLeft)
{
    struct Row {
        int line;
        bool publisherLocation, publisherDeviceId;
        std::optional<QByteArray> userLocation, userDeviceId; // TAVO_SEND_LOCATION, TAVO_SEND_DEVICE_ID
        bool sendsLocation, sendsDeviceId;
    };
    // A field is sent only when the publisher's switch and the user's variable both allow it. A
    // user value of "0", even with spaces around it, turns the field off. A user "1" cannot undo
    // the publisher's off.
    const Row rows[] = {
        {__LINE__, true, true, std::nullopt, std::nullopt, true, true},
        {__LINE__, true, true, "1", "yes", true, true},
        {__LINE__, false, true, std::nullopt, std::nullopt, false, true},
        {__LINE__, true, true, " 0 ", std::nullopt, false, true},
        {__LINE__, false, true, "1", std::nullopt, false, true}, // the user cannot turn the publisher's off on
        {__LINE__, true, false, std::nullopt, std::nullopt, true, false},
        {__LINE__, true, true, std::nullopt, "0", true, false},
        {__LINE__, true, true, "0", "0", false, false},
    };
    cacheBrowserIcons();
    serveReply("{}");
    const QString ledger = documentsPath() + QStringLiteral("/ledger.jsonl");
    setEnvironment("TAVO_LEDGER", ledger.toUtf8());
    publisher.mayAskForLocationAnswer = true; // the device's own stored position
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        TavoView::setSendsLocation(row.publisherLocation);
        TavoView::setSendsDeviceIdentifier(row.publisherDeviceId);
        setEnvironment("TAVO_SEND_LOCATION", row.userLocation);
        setEnvironment("TAVO_SEND_DEVICE_ID", row.userDeviceId);
        auto* source = new TestPositionSource;
        TavoLocationManager::resetForTesting(std::make_unique<LocationProvider>(source));
        TavoLocationManager::sharedManager().setLocationString(QStringLiteral("48.100000,11.500000"));
        TavoLocationManager::sharedManager().setLastUpdated(Date::now());
        // Removed before each request, so the file holds only this row's lines.
        QFile::remove(ledger);
        const std::size_t before = server.requestCount();
        requestAndWait(makeAd());

        const std::vector<HttpFixtureServer::Request> seen = server.requests();
        // The search starts after this row's first request, so earlier rows' ad requests are not
        // matched.
        auto sent = std::find_if(seen.begin() + before, seen.end(), [](const auto& r) { return r.path == "/ad_source.php"; });
        ASSERT_NE(sent, seen.end());
        const QUrlQuery query(QString::fromStdString(sent->query));
        EXPECT_EQ(query.hasQueryItem("d[coord]"), row.sendsLocation) << sent->query;
        EXPECT_EQ(query.hasQueryItem("d[coord_timestamp]"), row.sendsLocation);
        EXPECT_EQ(query.hasQueryItem("isu"), row.sendsDeviceId);
        EXPECT_EQ(sent->header("X-TAVO-ISU").has_value(), row.sendsDeviceId);

        // The ledger's line for the ad request names exactly what the server received.
        QFile file(ledger);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QJsonObject entry;
        for (const QByteArray& line : lines) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            // The last line for the ad request wins, in case more than one matches.
            if (object.value("path") == QStringLiteral("/ad_source.php"))
                entry = object;
        }
        ASSERT_FALSE(entry.isEmpty()) << lines.join('\n').toStdString();
        EXPECT_EQ(entry.value("method"), QStringLiteral("GET"));
        EXPECT_EQ(entry.value("host"), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(entry.value("port").toInt(), server.port());
        EXPECT_EQ(entry.value("body").toInt(), 0);
        QStringList sentNames;
        for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
            sentNames.append(name);
        // The ledger lists the query's names in the order they were sent, and never their values.
        EXPECT_EQ(entry.value("query").toVariant().toStringList(), sentNames);
        const QStringList ledgerHeaders = entry.value("headers").toVariant().toStringList();
        for (const auto& [name, value] : sent->headers) {
            const QString header = QString::fromStdString(name);
            // The checks skip the transport headers: any other header the server received must be
            // named in the ledger.
            const bool transport = QStringList{"Host", "Connection", "Accept-Encoding", "Content-Length"}.contains(
                header, Qt::CaseInsensitive);
            EXPECT_TRUE(transport || ledgerHeaders.contains(header, Qt::CaseInsensitive)) << name;
        }
        EXPECT_EQ(ledgerHeaders.contains("X-TAVO-ISU", Qt::CaseInsensitive), row.sendsDeviceId);
        // "48.1" opens the stored coordinate, so finding it would mean a value was written to the
        // ledger.
        EXPECT_FALSE(lines.join().contains("48.1")) << "names only, never values";
        if (!row.sendsLocation) {
            EXPECT_EQ(source->startCount(), 0) << "no position is even read";
        }
    }
}

TEST_F(TavoAdRequestTest, EndpointAndTheEmptyQueryGuard)
{
    cacheBrowserIcons();
    server.route("/custom/ads", {200, "{}"});
    struct Row {
        int line;
        std::optional<QString> publisherId;
        std::optional<std::string> endpointPath;
        std::string expectedPath;
        bool emptyQuery;
    };
    // With no publisher id the query is empty, even on a custom endpoint. With no endpoint the
    // default path is used.
    const Row rows[] = {
        {__LINE__, "a3f07c19e52b846", "/custom/ads", "/custom/ads", false},
        {__LINE__, std::nullopt, std::nullopt, "/ad_source.php", true}, // no publisher id: no parameters at all
        {__LINE__, std::nullopt, "/custom/ads", "/custom/ads", true},
    };
    serveReply("{}");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        publisher.publisherIdAnswer = row.publisherId;
        publisher.endpoint = row.endpointPath ? std::optional(server.url(*row.endpointPath)) : std::nullopt;
        const std::size_t before = server.requestCount();
        requestAndWait(makeAd());
        // The localizer's strings table may be fetched alongside, in any order.
        const std::vector<HttpFixtureServer::Request> seen = server.requests();
        ASSERT_GT(seen.size(), before);
        // The first request that is not the localizer's strings table is taken as the ad request.
        auto request = std::find_if(seen.begin() + before, seen.end(), [](const auto& r) {
            return r.path.find("/i18n/") == std::string::npos;
        });
        ASSERT_NE(request, seen.end());
        EXPECT_EQ(request->path, row.expectedPath);
        EXPECT_EQ(request->query.empty(), row.emptyQuery) << request->query;
    }
}

TEST_F(TavoAdRequestTest, BrowserIconsAreFetchedOnlyWhenMissingAndFailTheAdWhenBad)
{
    const QString browserPath = QStringLiteral("/static/iphone/browser/%1.png");
    struct Row {
        int line;
        QStringList cached;
        std::map<QString, HttpFixtureServer::Reply> icons; // the missing icons' replies
        bool requestSent;
    };
    const QByteArray icon = png(30, 30);
    // When every icon is cached, nothing is fetched. The listed icons are the missing ones and
    // each of them is fetched. A reply that is not an image, a 404 or a 500 fails the ad before
    // its request is sent.
    const Row rows[] = {
        {__LINE__, TavoAdRequest::browserIcons(), {}, true},
        {__LINE__, {"back", "forward"}, {{"back_disable", {200, icon}}, {"forward_disable", {200, icon}}}, true},
        {__LINE__, {"back", "forward", "back_disable"}, {{"forward_disable", {200, "no image"}}}, false},
        {__LINE__, {"back", "forward", "back_disable"}, {{"forward_disable", {404}}}, false},
        {__LINE__, {"back", "forward"}, {{"back_disable", {200, icon}}, {"forward_disable", {500}}}, false},
    };
    serveReply(R"({"6":"url","jsonp_url":"/c","text":"Boing Pro","204":"/i.png"})");
    server.route("/i.png", {200, png(38, 38)});
    server.route("/static/iphone/img/url.png", {200, png(16, 16)});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        resetForNextRow();
        for (const QString& name : row.cached)
            TavoImageCache::sharedCache().storeBrowserIcon(QImage::fromData(icon), name);
        for (const auto& [name, reply] : row.icons)
            server.route(browserPath.arg(name).toStdString(), reply);

        auto ad = makeAd();
        requestAndWait(ad);
        std::vector<std::string> fetchedIcons;
        for (const std::string& path : requestedPaths()) {
            if (path.rfind("/static/iphone/browser/", 0) == 0)
                fetchedIcons.push_back(path);
        }
        // One fetch for each missing icon, and none for a cached one.
        EXPECT_EQ(fetchedIcons.size(), row.icons.size());
        const std::vector<std::string> paths = requestedPaths();
        EXPECT_EQ(std::count(paths.begin(), paths.end(), "/ad_source.php"), row.requestSent ? 1 : 0);
        EXPECT_EQ(ad->state(), row.requestSent ? State::Ready : State::Failed);
        EXPECT_EQ(reports->failures, row.requestSent ? 0 : 1);
        EXPECT_EQ(ad->activeDownloadCount(), 0u);
        if (row.requestSent) {
            for (const QString& name : TavoAdRequest::browserIcons())
                EXPECT_TRUE(TavoImageCache::sharedCache().browserIconIsInCache(name)) << name.toStdString();
        }
    }
}

TEST_F(TavoAdRequestTest, TheRequestLeavesAfterTheLastIcon)
{
    TavoImageCache::sharedCache().storeBrowserIcon(QImage::fromData(png(8, 8)), QStringLiteral("back"));
    TavoImageCache::sharedCache().storeBrowserIcon(QImage::fromData(png(8, 8)), QStringLiteral("forward"));
    server.route("/static/iphone/browser/back_disable.png", {200, png(8, 8)});
    // One missing icon is answered at once and the other is held, so the ad can be watched between
    // the two.
    server.route("/static/iphone/browser/forward_disable.png", HttpFixtureServer::Reply(200, png(8, 8)).held());
    serveReply("{}");
    auto ad = makeAd();
    ad->request();
    // Both missing icons start downloading together, and the ad request waits for them.
    EXPECT_EQ(ad->state(), State::LoadingBrowserIcons);
    EXPECT_EQ(ad->activeDownloadCount(), 2u);
    ASSERT_TRUE(EventLoopWait::until([&] { return ad->activeDownloadCount() == 1; })) << "the first icon arrived";
    EXPECT_EQ(ad->state(), State::LoadingBrowserIcons);
    const std::vector<std::string> paths = requestedPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/ad_source.php"), 0);

    ad->request(); // not new any more: nothing
    EXPECT_EQ(ad->activeDownloadCount(), 1u);
    server.release();
    ASSERT_TRUE(EventLoopWait::until([&] { return reports->outcomes() > 0; }));
    // The ad request goes out only after the last icon has arrived.
    EXPECT_EQ(requestedPaths().back(), "/ad_source.php");
    EXPECT_EQ(reports->failures, 1) << "the reply {} has no action";
}

TEST_F(TavoAdRequestTest, AllIconsCachedSendsTheRequestAtOnce)
{
    cacheBrowserIcons();
    serveReply("{}");
    auto ad = makeAd();
    ad->request();
    EXPECT_EQ(ad->state(), State::RequestSent);
    // The only download is the ad request itself.
    EXPECT_EQ(ad->activeDownloadCount(), 1u);
    EXPECT_TRUE(EventLoopWait::until([&] { return reports->outcomes() > 0; }));
}

TEST_F(TavoAdRequestTest, AnAdThatGoesAwayCancelsItsDownloadsAndReportsNothing)
{
    cacheBrowserIcons();
    // The browser's own icon (not an ad icon of that name), so that the ad
    // waits for it, its download held by the server.
    ASSERT_TRUE(QFile::remove(TavoImageCache::browserIconDirectory() + QStringLiteral("/back")));
    ASSERT_FALSE(TavoImageCache::sharedCache().browserIconIsInCache(QStringLiteral("back")));
    server.route("/static/iphone/browser/back.png", HttpFixtureServer::Reply(200, png(8, 8)).held());
    serveReply(R"({"6":"url","jsonp_url":"/c","text":"Boing Pro","204":"/i.png"})");
    auto ad = makeAd();
    ad->request();
    ASSERT_EQ(ad->state(), State::LoadingBrowserIcons) << "the missing icon holds the ad before its request";
    const std::weak_ptr<TavoAd> weakAd = ad;
    ASSERT_TRUE(EventLoopWait::until([&] { return !requestedPaths().empty(); }));
    ASSERT_EQ(requestedPaths(), std::vector<std::string>{"/static/iphone/browser/back.png"});
    ad.reset();
    // Dropping the only reference frees the ad at once, even with its icon download still held by
    // the server.
    EXPECT_TRUE(weakAd.expired());
    server.release();
    // One more round trip through the same server lets any late event arrive.
    server.route("/settle", {200, "x"});
    auto probe = makeAd();
    probe->setDelegate(nullptr);
    probe->request(); // no publisher: an empty query, and a failure from "{}"
    ASSERT_TRUE(EventLoopWait::until([&] { return reports->outcomes() > 0; }));
    // One outcome, the probe's, shows that the dropped ad reported nothing after its download was
    // released.
    EXPECT_EQ(reports->outcomes(), 1) << "only the probe reported";
}

} // namespace
