/*
 * Test fixture that sets the ad server and static URLs to the local fixture server's, makes ads
 * that report to a shared recorder, and waits for their outcomes. resetForNextRow() clears the
 * image caches, replaces the recorder and sets a baseline for requestedPaths().
 */
#include "AdTest.h"

#include "support/EventLoopWait.h"
#include "tavo/ads/TavoAdRequest.h"
#include "tavo/service/TavoImageCache.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

AdTest::AdTest()
{
    setEnvironment("TAVO_AD_SERVER_URL", server.url("/ad_source.php").toUtf8());
    setEnvironment("TAVO_STATIC_URL", server.url("").toUtf8());
}

std::shared_ptr<TavoAd> AdTest::makeAd(std::int32_t format)
{
    std::shared_ptr<TavoAd> ad = TavoAd::create(format);
    ad->setDelegate(&publisher);
    ad->setAdDelegate(reports);
    return ad;
}

void AdTest::requestAndWait(const std::shared_ptr<TavoAd>& ad)
{
    const int before = reports->outcomes();
    ad->request();
    // Compares with the count taken before request(), so an earlier outcome cannot end the wait;
    // the test fails if none arrives.
    ASSERT_TRUE(EventLoopWait::until([&] { return reports->outcomes() > before; }));
}

void AdTest::cacheBrowserIcons()
{
    for (const QString& name : TavoAdRequest::browserIcons())
        TavoImageCache::sharedCache().storeBrowserIcon(QImage::fromData(png(8, 8)), name);
}

void AdTest::serveReply(const QByteArray& body, int status)
{
    server.route("/ad_source.php", {status, body});
}

QByteArray AdTest::png(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::vector<std::string> AdTest::requestedPaths() const
{
    std::vector<std::string> paths;
    const std::vector<HttpFixtureServer::Request> seen = server.requests();
    // Starts at the baseline, so only requests since the last reset count; rfind at 0 is a prefix
    // test that drops i18n paths.
    for (std::size_t i = m_requestBaseline; i < seen.size(); ++i) {
        if (seen[i].path.rfind("/static/iphone/i18n/", 0) != 0)
            paths.push_back(seen[i].path);
    }
    return paths;
}

void AdTest::resetForNextRow()
{
    QDir(TavoImageCache::imageCacheDirectory()).removeRecursively();
    QDir(TavoImageCache::browserIconDirectory()).removeRecursively();
    TavoImageCache::resetForTesting();
    // A fresh recorder restarts all counts at zero for ads made afterwards.
    reports = std::make_shared<AdReports>();
    m_requestBaseline = server.requestCount();
}
