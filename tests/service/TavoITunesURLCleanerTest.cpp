/*
 * Tests TavoITunesURLCleaner against local fixture servers bound to the store and affiliate host
 * addresses. It covers recognising store links and rewriting them onto the main store host. It
 * covers following affiliate redirects and reporting the last address that redirected, and opening
 * links on store hosts at once. It also covers reporting the user's link unchanged on failure, and
 * cancellation and time-out. A CleanerReports delegate holds the only shared pointer to each
 * cleaner and drops it inside the report; settle() runs one more cleaner, so late events arrive
 * before a test checks that nothing else was reported.
 */
#include "QtPrinters.h"
#include "ServiceTest.h"

#include "platform/view/Application.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "support/EventLoopWait.h"
#include "support/HttpFixtureServer.h"
#include "tavo/service/TavoITunesURLCleaner.h"
#include "tavo/service/TavoITunesURLCleanerDelegate.h"
#include "tavo/service/TavoStoreHosts.h"

#include <memory>

using namespace testing;

namespace {

// Main store host, second store host, "ax" forms of the second and the main
// host, affiliate host.
constexpr const char* storeHosts = "127.0.0.2,127.0.0.3,127.0.0.4,127.0.0.5,127.0.0.6";

struct CleanerReports : TavoITunesURLCleanerDelegate {
    std::vector<QUrl> urls;
    std::shared_ptr<TavoITunesURLCleaner> held; // dropped inside the report, as callers do

    // Records each report and drops the held cleaner from inside the callback, so the tests
    // exercise a cleaner whose last owner lets go while it is still reporting.
    void cleaner(TavoITunesURLCleaner& cleaner, const QUrl& url) override
    {
        urls.push_back(url);
        held.reset();
    }
};

class TavoITunesURLCleanerTest : public ServiceTest {
protected:
    // Points the host table at loopback addresses, so the fixture servers answer as the store
    // hosts; setEnvironment restores the variable after the test.
    TavoITunesURLCleanerTest() { setEnvironment("TAVO_STORE_HOSTS", QByteArray(storeHosts)); }

    // Starts a cleaner held by the reports, as the controller holds it.
    std::weak_ptr<TavoITunesURLCleaner> clean(const QString& link)
    {
        // The returned weak pointer lets a test see when the cleaner is destroyed, because reports
        // holds its only shared pointer.
        reports.held = TavoITunesURLCleaner::create(QUrl(link), &reports);
        return reports.held;
    }
    void waitForReport()
    {
        ASSERT_TRUE(EventLoopWait::until([&] { return !reports.urls.empty(); }));
        // Any second report would come on the same turns as a late event.
        settle();
    }
    // One more round trip through a server lets any late event arrive.
    void settle()
    {
        HttpFixtureServer probe;
        probe.route("/", {200, "x"});
        CleanerReports probeReports;
        probeReports.held = TavoITunesURLCleaner::create(QUrl(probe.url("/")), &probeReports);
        ASSERT_TRUE(EventLoopWait::until([&] { return !probeReports.urls.empty(); }));
    }
    QList<QUrl> openedSince(qsizetype before) const
    {
        return Application::sharedApplication().openedURLs().mid(before);
    }

    // Only the main, second and affiliate hosts get servers; the two "ax" hosts have none.
    HttpFixtureServer mainStore{"127.0.0.2"};
    HttpFixtureServer secondStore{"127.0.0.3"};
    HttpFixtureServer affiliate{"127.0.0.6"};
    CleanerReports reports;
};

TEST_F(TavoITunesURLCleanerTest, StoreLinksAreRecognisedByHostOrScheme)
{
    struct Row {
        int line;
        QString link;
        bool storeLink;
        bool mightHaveRedirects;
    };
    // In these rows, only links on one of the four store hosts, by http or itms, are said to have
    // no redirects. The affiliate host, other hosts and host-less itms links may all redirect. An
    // itms scheme makes a link a store link whatever its host.
    const Row rows[] = {
        {__LINE__, "http://127.0.0.2/app/boing-pro?mt=8", true, false},
        {__LINE__, "https://127.0.0.3/app/boing-pro", true, false},
        {__LINE__, "http://127.0.0.4/x", true, false},
        {__LINE__, "http://127.0.0.5/x", true, false},
        {__LINE__, "http://127.0.0.6/click?id=1", true, true},   // the affiliate host
        {__LINE__, "itms://127.0.0.2/app/x", true, false},
        {__LINE__, "itms:///app/x", true, true},                 // no host at all
        {__LINE__, "itms://elsewhere.test/app/x", true, true},
        {__LINE__, "http://127.0.0.7/x", false, true},
        {__LINE__, "http://boing.test/app", false, true},
        {__LINE__, "ITMS://127.0.0.9/x", true, true},            // schemes are compared in lower case
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(TavoITunesURLCleaner::isITunesURL(QUrl(row.link)), row.storeLink);
        EXPECT_EQ(TavoITunesURLCleaner::iTunesURLMightHaveRedirects(QUrl(row.link)), row.mightHaveRedirects);
    }
}

TEST_F(TavoITunesURLCleanerTest, CleaningKeepsOnlyPathAndQuery)
{
    struct Row {
        int line;
        QString link;
        QString cleaned;
    };
    // Cleaning drops the user info, port, fragment and scheme, and puts the path and query on http
    // and the main store host. An empty path becomes "/", and an empty query keeps its "?". The
    // last row has no scheme, so QUrl reads "itm1" as the path and everything after "#" as the
    // fragment, which is dropped.
    const Row rows[] = {
        {__LINE__, "https://user:pw@127.0.0.3:8443/app/boing-pro?mt=8&ls=1#reviews",
         "http://127.0.0.2/app/boing-pro?mt=8&ls=1"},
        {__LINE__, "itms://127.0.0.4/app/id123?mt=8", "http://127.0.0.2/app/id123?mt=8"},
        {__LINE__, "http://127.0.0.6/click%20here?q=a%20b", "http://127.0.0.2/click%20here?q=a%20b"},
        {__LINE__, "http://127.0.0.6/app/x", "http://127.0.0.2/app/x"},   // no query: no "?"
        {__LINE__, "http://127.0.0.6/app/x?", "http://127.0.0.2/app/x?"},
        {__LINE__, "http://127.0.0.6?id=1", "http://127.0.0.2/?id=1"},
        // a path without a leading slash never runs into the host (found by fuzz/ad_links)
        {__LINE__, "itms:app/x?mt=8", "http://127.0.0.2/app/x?mt=8"},
        {__LINE__, "itm1#z/127.0.3/app/boing-pro?mt=i", "http://127.0.0.2/itm1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(TavoITunesURLCleaner::cleanITunesURLWithURL(QUrl(row.link)).toString(QUrl::FullyEncoded),
                  row.cleaned);
    }
}

TEST_F(TavoITunesURLCleanerTest, RedirectChainsReportTheLastAddressThatRedirected)
{
    // Routes: /once on the affiliate redirects to a page on the second host, and /twice to a
    // second-host address that redirects again to the main host. /relative redirects to /direct on
    // the same server, and /nowhere has no route.
    secondStore.route("/app/boing-pro", {200, "the store page"});
    secondStore.redirect("/app/drums", mainStore.url("/app/drums?mt=8&from=second").toStdString());
    mainStore.route("/app/drums", {200, "the store page"});
    affiliate.redirect("/once", secondStore.url("/app/boing-pro?mt=8").toStdString());
    affiliate.redirect("/twice", secondStore.url("/app/drums?mt=8").toStdString(), 301);
    affiliate.route("/direct", {200, "no redirect"});
    affiliate.redirect("/relative", "/direct", 307);
    struct Row {
        int line;
        std::string path;
        QString reported;
    };
    // The reported URL is the last address that answered with a redirect, cleaned onto the main
    // host. For /twice that is the second host's /app/drums?mt=8, not the main-host address it led
    // to; with no redirect it is the link itself.
    const Row rows[] = {
        // one redirect to a store address: the affiliate address that answered with it
        {__LINE__, "/once?id=1", "http://127.0.0.2/once?id=1"},
        // two redirects: the first store address, which redirected once more
        {__LINE__, "/twice?id=2", "http://127.0.0.2/app/drums?mt=8"},
        // no redirect: the link itself
        {__LINE__, "/direct?id=3", "http://127.0.0.2/direct?id=3"},
        {__LINE__, "/relative?id=4", "http://127.0.0.2/relative?id=4"},
        // an answer of 404 still ends the chain normally
        {__LINE__, "/nowhere?id=5", "http://127.0.0.2/nowhere?id=5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        reports.urls.clear();
        const qsizetype opened = Application::sharedApplication().openedURLs().size();
        std::weak_ptr<TavoITunesURLCleaner> cleaner = clean(affiliate.url(row.path));
        // The cleaner is already following the chain right after it starts, before any answer is
        // read.
        EXPECT_TRUE(cleaner.lock()->isFollowing());
        waitForReport();
        EXPECT_THAT(reports.urls, ElementsAre(QUrl(row.reported)));
        EXPECT_THAT(openedSince(opened), IsEmpty()) << "the delegate opens it";
        // The report has already dropped the last shared pointer; once posted work runs, the
        // cleaner is gone, which shows nothing else keeps it alive.
        RunLoop::drainPosted();
        EXPECT_TRUE(cleaner.expired());
    }
    // Every request the affiliate saw must lack the X-TAVO-ISU header and carry a User-Agent
    // without "Tavo".
    for (const HttpFixtureServer::Request& request : affiliate.requests()) {
        EXPECT_EQ(request.header("X-TAVO-ISU"), std::nullopt) << "a plain request";
        EXPECT_THAT(request.header("User-Agent").value_or(""), Not(HasSubstr("Tavo")));
    }
}

TEST_F(TavoITunesURLCleanerTest, LinksOnStoreHostsAreOpenedAtOnce)
{
    const qsizetype opened = Application::sharedApplication().openedURLs().size();
    // Cleaning drops the second server's port and moves the link to the main host; both links are
    // opened through Application in call order, with no request and no report.
    clean(QStringLiteral("http://127.0.0.3:%1/app/boing-pro?mt=8").arg(secondStore.port()));
    clean(QStringLiteral("itms://127.0.0.4/app/id42?mt=8"));
    EXPECT_THAT(openedSince(opened), ElementsAre(QUrl("http://127.0.0.2/app/boing-pro?mt=8"),
                                                 QUrl("http://127.0.0.2/app/id42?mt=8")));
    settle();
    EXPECT_THAT(reports.urls, IsEmpty());
    // No request reached the second store server, even though the first link named its port.
    EXPECT_EQ(secondStore.requestCount(), 0u);
}

TEST_F(TavoITunesURLCleanerTest, FailuresReportTheUsersLinkUnchanged)
{
    // The port comes from a server destroyed at the end of the block, so a connection to it fails.
    int unreachablePort = 0;
    {
        HttpFixtureServer closed("127.0.0.6");
        unreachablePort = closed.port();
    }
    affiliate.redirect("/loop", "/loop");
    affiliate.redirect("/to-itms", "itms://127.0.0.2/app/boing-pro?mt=8");
    affiliate.redirect("/to-file", "file:///etc/passwd");
    // Each row ends with a report of the link exactly as given. The rows are a refused connection,
    // a host-less itms link, an endless redirect loop, and redirects to the itms and file schemes.
    const QString rows[] = {
        QStringLiteral("http://127.0.0.6:%1/click?id=1").arg(unreachablePort),
        QStringLiteral("itms:///app/boing-pro?mt=8"), // no host: the fetch fails
        affiliate.url("/loop?id=2"),                  // endless redirects end
        affiliate.url("/to-itms?id=3"),               // a scheme that cannot be fetched
        affiliate.url("/to-file?id=4"),
    };
    for (const QString& link : rows) {
        SCOPED_TRACE(link.toStdString());
        reports.urls.clear();
        clean(link);
        waitForReport();
        EXPECT_THAT(reports.urls, ElementsAre(QUrl(link)));
    }
    // The controller hands such a report to the desktop: a cleaner lets the
    // platform pass on the store's own scheme.
    EXPECT_TRUE(Application::sharedApplication().openURL(QUrl(rows[1])));
    const std::vector<HttpFixtureServer::Request> seen = affiliate.requests();
    // The loop is fetched once for the link and once for each of maximumRedirects followed
    // redirects, and then the cleaner stops.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const auto& r) { return r.path == "/loop"; }),
              TavoITunesURLCleaner::maximumRedirects + 1);
}

TEST_F(TavoITunesURLCleanerTest, CancelledOrSilentCleanersReportNothing)
{
    // A held reply keeps the request open until release(), so cancel() happens while the cleaner
    // is waiting for an answer.
    affiliate.route("/slow", HttpFixtureServer::Reply(200, "late").held());
    clean(affiliate.url("/slow"));
    ASSERT_TRUE(EventLoopWait::until([&] { return affiliate.requestCount() == 1; }));
    reports.held->cancel();
    EXPECT_FALSE(reports.held->isFollowing());
    affiliate.release();
    // After release the answer arrives, and settle() gives it time to produce any report, which
    // the cancelled cleaner must not send.
    settle();
    EXPECT_THAT(reports.urls, IsEmpty());

    // No answer within the time-out: the user's link.
    HttpFixtureServer silent("127.0.0.6");
    silent.route("/hang", HttpFixtureServer::Reply(200, "never").held());
    // Assigning reports.held again drops the cancelled cleaner.
    clean(silent.url("/hang"));
    ASSERT_TRUE(EventLoopWait::until([&] { return silent.requestCount() == 1; }));
    // The time-out runs on the manual clock: advancing it by timeoutInterval delivers the report
    // at once, with no event-loop wait before the check.
    clock.advance(TavoITunesURLCleaner::timeoutInterval);
    EXPECT_THAT(reports.urls, ElementsAre(QUrl(silent.url("/hang"))));
}

TEST_F(TavoITunesURLCleanerTest, TheHostTableComesFromTheEnvironment)
{
    // Entries are trimmed and lower-cased, and read in the order given for storeHosts above: main,
    // second, the two "ax" forms, then the affiliate.
    setEnvironment("TAVO_STORE_HOSTS", QByteArray(" Store.Boing.test, apps.boing.test,ax.apps.boing.test,"
                                                  "ax.store.boing.test ,click.boing.test"));
    TavoStoreHosts hosts = TavoStoreHosts::current();
    EXPECT_EQ(hosts.mainHost(), "store.boing.test");
    EXPECT_EQ(hosts.affiliateHost(), "click.boing.test");
    EXPECT_TRUE(hosts.isStoreHost("AX.apps.boing.test"));
    // The affiliate host counts as a link host but not as a store host.
    EXPECT_FALSE(hosts.isStoreHost("click.boing.test"));
    EXPECT_TRUE(hosts.isLinkHost("click.boing.test"));
    EXPECT_EQ(TavoITunesURLCleaner::cleanITunesURLWithURL(QUrl("http://apps.boing.test/app/x?id=1")),
              QUrl("http://store.boing.test/app/x?id=1"));

    Log::Capture log;
    setEnvironment("TAVO_STORE_HOSTS", QByteArray("a.test,b.test"));
    EXPECT_EQ(TavoStoreHosts::current().mainHost(), "127.0.0.2");
    EXPECT_EQ(log.messages().size(), 1);
    setEnvironment("TAVO_STORE_HOSTS", std::nullopt);
    EXPECT_EQ(TavoStoreHosts::current().affiliateHost(), "127.0.0.6");
}

} // namespace
