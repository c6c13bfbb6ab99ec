/*
 * Serves every picture, action icon, pixel and click answer that a reply from textReply or
 * bannerReply can point at, so an ad view built from such a reply finds a route for each download.
 * The replies are JSON strings whose URLs are filled in with the fixture server's own addresses.
 * loadReadyAd serves a reply, requests the ad and waits for it. The counting and waiting helpers
 * read the server's request log and the ad's download counters.
 */
#include "AdViewTest.h"

#include "support/EventLoopWait.h"
#include "tavo/service/TavoLocalizer.h"

AdViewTest::AdViewTest()
{
    // No strings table to fetch: a download still running when a test ends
    // would keep the fixture server waiting on its connection.
    TavoLocalizer& localizer = TavoLocalizer::sharedLocalizer();
    if (const std::optional<QString> language = localizer.preferredLanguage())
        writeFile(localizer.stringsPathForLanguage(*language), QByteArray());
    cacheBrowserIcons();
    server.route("/img/ad.png", {200, png(38, 38, Qt::blue)});
    server.route("/banner.png", {200, png(320, 44, Qt::green)});
    // Seven action icons, each 32 x 32 and yellow, one for each action a test may name in a reply.
    for (const char* icon : {"url", "app", "itunes", "canvas", "call", "contact", "sms"})
        server.route(std::string("/static/iphone/img/") + icon + ".png", {200, png(32, 32, Qt::yellow)});
    server.route("/cpm", {200, "GIF89a"});
    server.route("/track", {200, "GIF89a"});
    serveClickRedirect(QStringLiteral("http://example.test/page"));
}

void AdViewTest::resetForNextRow()
{
    AdTest::resetForNextRow();
    cacheBrowserIcons();
}

QByteArray AdViewTest::textReply(const QString& text, const QString& action) const
{
    // The placeholders are filled in argument order: %1 action, %2 click URL, %3 text, %4
    // accounting pixel, %5 tracking pixel. The text goes in as given, between the JSON string's
    // quotes.
    return QStringLiteral(R"({"6":"%1","jsonp_url":"%2","text":"%3","204":"/img/ad.png","cpm_url":"%4",)"
                          R"("tracking_pixel":"%5"})")
        .arg(action, server.url("/click"), text, server.url("/cpm"), server.url("/track"))
        .toUtf8();
}

QByteArray AdViewTest::bannerReply(const QString& action) const
{
    return QStringLiteral(R"({"6":"%1","jsonp_url":"%2","banner":"%3","cpm_url":"%4","tracking_pixel":"%5"})")
        .arg(action, server.url("/click"), server.url("/banner.png"), server.url("/cpm"), server.url("/track"))
        .toUtf8();
}

void AdViewTest::serveClickRedirect(const QString& url)
{
    server.route("/click", {200, QStringLiteral(R"({"redirect_url":"%1"})").arg(url).toUtf8()});
}

std::shared_ptr<TavoAd> AdViewTest::loadReadyAd(const QByteArray& reply)
{
    serveReply(reply);
    std::shared_ptr<TavoAd> ad = makeAd();
    requestAndWait(ad);
    EXPECT_TRUE(ad->readyForDisplay());
    return ad;
}

int AdViewTest::requestCount(const std::string& path) const
{
    int count = 0;
    // Matches path exactly and leaves the query out, so "/click?id=7" counts as "/click".
    for (const HttpFixtureServer::Request& request : server.requests())
        count += request.path == path ? 1 : 0;
    return count;
}

int AdViewTest::adRequestCount() const
{
    return requestCount("/ad_source.php");
}

bool AdViewTest::waitFor(const std::function<bool()>& done)
{
    return EventLoopWait::until(done);
}

void AdViewTest::waitForDownloadsOf(const std::shared_ptr<TavoAd>& ad)
{
    // A null ad is skipped. The wait's result is thrown away, so a timeout here does not fail the
    // test by itself.
    if (ad)
        (void)waitFor([&] { return ad->pixelDownloadCount() == 0 && ad->activeDownloadCount() == 0; });
}
