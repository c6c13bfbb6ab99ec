/*
 * Exercises the call and contact actions end to end. Each test starts the reference ad server with
 * a chosen rotation, then loads and clicks an ad through the component. It hands the click's JSON
 * answer to the matching alert and follows the alert to the phone dialer or the address book. The
 * fixture owns the server and the thread running it, and points the component at it through
 * environment variables, so startServer must run before any ad is requested. A last test checks
 * the catalog's rotation filter without any server.
 */
#include "AdCatalog.h"
#include "AdNetworkRoutes.h"
#include "AdServer.h"

#include "ads/AdReports.h"
#include "ads/TestPublisher.h"
#include "platform/contacts/AddressBook.h"
#include "platform/view/Application.h"
#include "service/ServiceTest.h"
#include "support/EventLoopWait.h"
#include "tavo/contact/TavoClickToCallAlert.h"
#include "tavo/contact/TavoClickToContactsAlert.h"

#include <thread>

using namespace testing;

namespace {

// The reference server in-process on a free port, serving only the ads
// named, with the ad component pointed at it.
class ActionAdsTest : public ServiceTest {
protected:
    // Port 0 lets the server take a free port, read back through port() after start has bound it.
    // The environment URLs are built from that port, so they are set only once start has
    // succeeded.
    void startServer(const QStringList& ads)
    {
        AdServer::Options options;
        options.port = 0;
        options.requestsPerConnection = 1;
        options.ads = ads;
        m_server = std::make_unique<AdServer>(options);
        QString error;
        ASSERT_TRUE(m_server->start(&error)) << error.toStdString();
        // run() gets its own thread so the server can answer while this thread spins the
        // component's event loop inside EventLoopWait.
        m_thread = std::thread([this] { m_server->run(); });
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_server->port());
        setEnvironment("TAVO_AD_SERVER_URL", (base + "/ad_source.php").toUtf8());
        setEnvironment("TAVO_STATIC_URL", base.toUtf8());
    }
    // Only a started server is stopped, and stop comes before the join so that run() can return
    // and the thread can end.
    ~ActionAdsTest() override
    {
        if (m_server) {
            m_server->stop();
            m_thread.join();
        }
    }
    const AdServerStats& stats() const { return m_server->adNetwork().stats(); }

    // Loads the next ad and clicks it; the server's answer to the click.
    JSONValue clickNextAd(const QString& expectedAction)
    {
        // Makes a fresh ad on each call, with the same publisher and reports. The waits below test
        // counts above zero, so a caller making a second call must reset reports first, or the
        // earlier ad's outcomes would end the waits at once.
        ad = TavoAd::create();
        ad->setDelegate(&publisher);
        ad->setAdDelegate(reports);
        ad->request();
        EXPECT_TRUE(EventLoopWait::until([&] { return reports->outcomes() > 0; }));
        EXPECT_EQ(ad->action(), expectedAction);
        ad->click();
        EXPECT_TRUE(EventLoopWait::until([&] { return reports->clickOutcomes() > 0; }));
        // With no click response recorded, a default JSONValue comes back, in which text() finds
        // no strings.
        return reports->clickResponse.value_or(JSONValue());
    }
    static std::optional<QString> text(const JSONValue& response, QStringView key)
    {
        // Only string values count: a missing key and a non-string value both give nullopt, so the
        // alerts never see a converted field.
        const std::optional<JSONValue> value = response.value(key);
        return value && value->isString() ? std::optional(value->toString()) : std::nullopt;
    }

    TestPublisher publisher;
    std::shared_ptr<AdReports> reports = std::make_shared<AdReports>();
    std::shared_ptr<TavoAd> ad;

private:
    std::unique_ptr<AdServer> m_server;
    std::thread m_thread;
};

// Both call ads (with and without "//" in their link) dial their number,
// and the server has counted the acquisition by the time the call goes.
TEST_F(ActionAdsTest, CallAdsRecordTheAcquisitionBeforeTheCall)
{
    startServer({"drum-lessons", "boing-hotline"});
    // Each call ad is paired with the number its alert should name and dial.
    for (const auto& [id, number] : {std::pair{"drum-lessons", "5550142"}, std::pair{"boing-hotline", "5550199"}}) {
        SCOPED_TRACE(id);
        *reports = AdReports();
        const JSONValue response = clickNextAd("call");
        const auto alert = TavoClickToCallAlert::initWithPhoneNumber(text(response, u"redirect_url"),
                                                                     text(response, u"acquisition_url"));
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), QStringLiteral("Call %1?").arg(number));

        Application& application = Application::sharedApplication();
        const qsizetype before = application.openedURLs().size();
        // -1 marks that no dial has been seen yet. The wait reads the acquisition count at the
        // first poll where a new URL has been opened. A count of 1 there shows the server had
        // recorded the acquisition no later than the call.
        int acquisitionsAtCall = -1;
        alert->showOrCall("3.0");
        ASSERT_TRUE(EventLoopWait::until([&] {
            if (application.openedURLs().size() > before && acquisitionsAtCall < 0)
                acquisitionsAtCall = stats().hits(id, "acquisitions");
            return acquisitionsAtCall >= 0;
        }));
        EXPECT_EQ(acquisitionsAtCall, 1);
        // mid(before) keeps only the URLs opened during this pass, so the first ad's tel: URL does
        // not count against the second ad.
        EXPECT_THAT(application.openedURLs().mid(before), ElementsAre(QUrl(QStringLiteral("tel:%1").arg(number))));
    }
    // One acquisition for each of the two ads, across both passes.
    EXPECT_EQ(stats().total("acquisitions"), 2);
}

// The contact ad's card, confirmed, becomes one address book entry with
// every field and the server's picture, and the acquisition is counted.
TEST_F(ActionAdsTest, AConfirmedContactAdLandsInTheAddressBookWithItsPicture)
{
    startServer({"boing-studio"});
    const JSONValue response = clickNextAd("contact");
    const auto alert = TavoClickToContactsAlert::initWithContact(response.value(u"contact"),
                                                                 text(response, u"acquisition_url"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Add Boing Sound Studio to your Address Book?");
    alert->show();
    ASSERT_TRUE(alert->alertView());
    alert->alertView()->clickButtonAtIndex(1);

    const auto entries = [] { return AddressBook().allPeople(); };
    // The wait also requires non-empty imageData, so the fields below are read only after the
    // picture is stored, not merely after the entry exists.
    ASSERT_TRUE(EventLoopWait::until([&] {
        return stats().hits("boing-studio", "acquisitions") == 1 && entries().size() == 1
            && !entries().front().person.imageData.isEmpty();
    }));
    const Person studio = entries().front().person;
    EXPECT_EQ(studio.kind, Person::Kind::Organization);
    EXPECT_EQ(studio.organization, "Boing Sound Studio");
    // The phones are expected in this order, fax before work.
    EXPECT_THAT(studio.phones, ElementsAre(Person::Labeled{"fax", "+1-555-0151"}, Person::Labeled{"work", "+1-555-0150"}));
    EXPECT_THAT(studio.emails, ElementsAre(Person::Labeled{"work", "studio@boing.example"}));
    ASSERT_EQ(studio.addresses.size(), 1);
    EXPECT_EQ(studio.addresses.front().address.value(Person::cityKey), "Springfield");
    ASSERT_EQ(studio.urls.size(), 1);
    EXPECT_THAT(studio.urls.front().value.toStdString(), EndsWith("/landing/boing-studio"));
    EXPECT_THAT(studio.note.toStdString(), HasSubstr("Record your own boings"));
}

// rotateOnly returns false and leaves the catalog whole both for an empty list and for a list
// holding any unknown id. A list of known ids narrows the catalog to just those ads, in the order
// given rather than in catalog order.
TEST(AdCatalogRotation, KeepsOnlyKnownAdsInTheOrderGiven)
{
    AdCatalog catalog;
    const qsizetype all = catalog.ads().size();
    EXPECT_FALSE(catalog.rotateOnly({})) << "an empty list keeps every ad";
    EXPECT_FALSE(catalog.rotateOnly({"boing-studio", "no-such-ad"})) << "one unknown id refuses the whole list";
    EXPECT_EQ(catalog.ads().size(), all);
    ASSERT_TRUE(catalog.rotateOnly({"boing-hotline", "drum-lessons"}));
    ASSERT_EQ(catalog.ads().size(), 2);
    EXPECT_EQ(catalog.ads().at(0).id, "boing-hotline");
    EXPECT_EQ(catalog.ads().at(1).id, "drum-lessons");
}

} // namespace
