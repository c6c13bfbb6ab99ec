#pragma once

#include "AdCatalog.h"
#include "RouteSet.h"

#include <QJsonObject>

#include <atomic>
#include <map>
#include <string>

class AdServerStats;
class FailureMode;

namespace httplib {
struct Request;
struct Response;
}

// The ad request endpoint "/ad_source.php" and the ads' pictures.
//
// Each request gets the next ad of the catalog in turn; a request with
// "m=test" gets the test ad, with the action named by "test_action". Every
// reply carries its own click URL ("/click?ad=ID&n=SERIAL") and pixel URLs
// ("/pixel/cpm?...", "/pixel/track?..."), all on the address the request
// was sent to. Text ads name their picture by its path ("204":
// "/static/iphone/ads/ID.png", on the component's static-content host),
// banner ads by a complete URL ("banner": ".../static/iphone/banners/ID.png"),
// rich ads carry their markup ("markup", RichGallery).
// Search ads add their suggestion URL ("/suggest?ad=ID"), placeholder and
// help page ("/search-help/ID"). The server's --ads keeps only the ads it
// names in the rotation.
// The failure mode can make the endpoint fail on purpose.
class AdRoutes : public RouteSet {
public:
    AdRoutes(const AdCatalog& catalog, AdServerStats& stats, const FailureMode& failureMode);
    void install(httplib::Server& server) override;

    // The reply for an ad, as served to a request on baseURL.
    static QJsonObject replyFor(const AdCatalog::Ad& ad, const QString& baseURL, int serial);

private:
    void serveAd(const httplib::Request& request, httplib::Response& response);
    void serveImage(const std::map<std::string, std::string>& images, const httplib::Request& request,
                    httplib::Response& response) const;

    const AdCatalog& m_catalog;
    AdServerStats& m_stats;
    const FailureMode& m_failureMode;
    std::atomic<int> m_served{0};
    std::map<std::string, std::string> m_tiles;   // id -> PNG bytes
    std::map<std::string, std::string> m_banners; // id -> PNG bytes
};
