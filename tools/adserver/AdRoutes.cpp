/*
 * Answers ad requests and serves the pictures rendered for them. The constructor renders every
 * tile and banner up front into maps keyed by ad id. serveAd reads the failure mode once, picks
 * the next ad by an atomic serial (or the test ad), counts it as served and builds the JSON
 * through replyFor. serveImage looks up the id captured from the picture path. The stats and
 * failure mode are shared with other route sets and held by reference.
 */
#include "AdRoutes.h"

#include "AdImagePainter.h"
#include "AdServerStats.h"
#include "FailureMode.h"
#include "IconPainter.h"
#include "RequestAddress.h"
#include "RichGallery.h"

#include <QJsonDocument>
#include <QUrl>

#include <httplib.h>

#include <chrono>
#include <thread>

namespace {

const std::string jsonType = "application/json";

QString queryValue(const QString& text)
{
    // Percent-encodes everything except letters, digits and -._~, so "a b&c" becomes "a%20b%26c"
    // and an id cannot break the query string.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

AdRoutes::AdRoutes(const AdCatalog& catalog, AdServerStats& stats, const FailureMode& failureMode)
    : m_catalog(catalog)
    , m_stats(stats)
    , m_failureMode(failureMode)
{
    QList<AdCatalog::Ad> ads = catalog.ads();
    // The test ad is not in the catalog, but it needs a tile too.
    ads.append(AdCatalog::testAd(QString()));
    for (const AdCatalog::Ad& ad : ads) {
        const std::string id = ad.id.toStdString();
        m_tiles[id] = IconPainter::png(AdImagePainter::tileImage(ad)).toStdString();
        // Every ad gets a tile; only banner ads also get a banner image.
        if (ad.kind == AdCatalog::Kind::Banner)
            m_banners[id] = IconPainter::png(AdImagePainter::bannerImage(ad)).toStdString();
    }
    // These bytes are not PNG data. Serving them under the id "broken" lets the BadImage mode hand
    // out a picture that fails to decode.
    m_tiles["broken"] = "This is not a picture.";
}

void AdRoutes::install(httplib::Server& server)
{
    server.Get("/ad_source.php", [this](const httplib::Request& request, httplib::Response& response) {
        serveAd(request, response);
    });
    server.Get(R"(/static/iphone/ads/([^/]+)\.png)", [this](const httplib::Request& request, httplib::Response& response) {
        serveImage(m_tiles, request, response);
    });
    server.Get(R"(/static/iphone/banners/([^/]+)\.png)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   serveImage(m_banners, request, response);
               });
}

QJsonObject AdRoutes::replyFor(const AdCatalog::Ad& ad, const QString& baseURL, int serial)
{
    // The tag ties the pixels and the click to one ad and one serve, e.g. "ad=drum-kit&n=3".
    QString tag = QStringLiteral("ad=%1&n=%2").arg(queryValue(ad.id)).arg(serial);
    QJsonObject reply{{QStringLiteral("text"), ad.text}, {QStringLiteral("6"), ad.action},
                      {QStringLiteral("8"), ad.title},
                      {QStringLiteral("cpm_url"), baseURL + QStringLiteral("/pixel/cpm?") + tag},
                      {QStringLiteral("tracking_pixel"), baseURL + QStringLiteral("/pixel/track?") + tag}};
    // Appended after the pixel URLs are built, so only the click URL carries the test action, e.g.
    // "/click?ad=test&n=3&action=sms".
    if (ad.id == QLatin1String("test"))
        tag += QStringLiteral("&action=") + queryValue(ad.action);
    reply[QStringLiteral("jsonp_url")] = baseURL + QStringLiteral("/click?") + tag;
    if (!ad.iconName.isEmpty())
        reply[QStringLiteral("18")] = ad.iconName;
    if (ad.kind == AdCatalog::Kind::Search) {
        reply[QStringLiteral("20")] = 1; // a search ad
        reply[QStringLiteral("suggestion_url")] = baseURL + QStringLiteral("/suggest?ad=") + queryValue(ad.id);
        reply[QStringLiteral("21")] = ad.placeholder;
        reply[QStringLiteral("22")] = baseURL + QStringLiteral("/search-help/") + ad.id;
    }
    // An id that RichGallery has no markup for still gets a "markup" key, holding an empty object.
    if (ad.kind == AdCatalog::Kind::Rich)
        reply[QStringLiteral("markup")] = RichGallery::markup(ad.id, baseURL).value_or(QJsonObject());
    else if (ad.kind == AdCatalog::Kind::Banner)
        reply[QStringLiteral("banner")] = baseURL + QStringLiteral("/static/iphone/banners/%1.png").arg(ad.id);
    else
        reply[QStringLiteral("204")] = QStringLiteral("/static/iphone/ads/%1.png").arg(ad.id);
    return reply;
}

void AdRoutes::serveAd(const httplib::Request& request, httplib::Response& response)
{
    const FailureMode::Mode mode = m_failureMode.current();
    switch (mode.kind) {
    case FailureMode::Kind::Status:
        response.status = mode.status;
        response.set_content("The ad server fails on purpose.\n", "text/plain");
        return;
    case FailureMode::Kind::Empty:
        response.set_content("", jsonType);
        return;
    case FailureMode::Kind::NotAnObject:
        response.set_content(R"(["Boing Pro: 200 more sounds"])", jsonType);
        return;
    case FailureMode::Kind::Delay:
        // Delay sleeps on this request's handler thread, then serves the ad normally.
        std::this_thread::sleep_for(std::chrono::duration<double>(mode.delaySeconds));
        break;
    default:
        break;
    }

    // The failure kinds that returned above neither advance the rotation nor count as "served"; a
    // test request does take a serial. The atomic increment gives each request its own serial.
    // With the 15 catalog ads, serial 1 picks index 0 and serial 16 wraps back to index 0.
    const int serial = ++m_served;
    const bool test = request.get_param_value("m") == "test";
    const AdCatalog::Ad ad = test ? AdCatalog::testAd(QString::fromStdString(request.get_param_value("test_action")))
                                  : m_catalog.ads().at((serial - 1) % m_catalog.ads().size());
    m_stats.count(ad.id, QStringLiteral("served"));
    QJsonObject reply = replyFor(ad, RequestAddress::baseURL(request), serial);
    // The remaining failure kinds alter a complete reply: Incomplete drops the click URL, and
    // BadImage points the tile at the "broken" entry and drops any banner.
    if (mode.kind == FailureMode::Kind::Incomplete)
        reply.remove(QStringLiteral("jsonp_url"));
    if (mode.kind == FailureMode::Kind::BadImage) {
        reply.remove(QStringLiteral("banner"));
        reply[QStringLiteral("204")] = QStringLiteral("/static/iphone/ads/broken.png");
    }
    QByteArray body = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    // Halving the compact JSON, e.g. from 200 bytes to 100, leaves text that cannot be parsed.
    if (mode.kind == FailureMode::Kind::Malformed)
        body.truncate(body.size() / 2);
    response.set_content(body.toStdString(), jsonType);
}

void AdRoutes::serveImage(const std::map<std::string, std::string>& images, const httplib::Request& request,
                          httplib::Response& response) const
{
    // matches[1] is the id captured between the folder and ".png", e.g. "drum-kit" for
    // ".../ads/drum-kit.png". Only ids rendered at construction are found.
    const auto found = images.find(request.matches[1].str());
    if (found == images.end()) {
        response.status = 404;
        response.set_content("No such picture.\n", "text/plain");
        return;
    }
    response.set_content(found->second, "image/png");
}
