#pragma once

#include "AdCatalog.h"
#include "RouteSet.h"

#include <atomic>
#include <map>
#include <string>

class AdServerStats;

namespace httplib {
struct Request;
struct Response;
}

// The rich-ad gallery (RichGallery) for people who write ads and for
// tavo-preview --server:
//
//   /static/iphone/rich/              {"ads": [ids]}
//   /static/iphone/rich/ID.json       the complete reply of a gallery ad
//   /static/iphone/rich/img/NAME.png  the gallery's pictures
//   /static/iphone/rich/ad_source.php the gallery's own rotation, an ad
//                                     endpoint a component can be pointed at
//
// Replies are made as the ad endpoint makes them (AdRoutes::replyFor), so
// their clicks, pixels and landing pages work; the rotation counts "served".
class RichGalleryRoutes : public RouteSet {
public:
    RichGalleryRoutes(const AdCatalog& catalog, AdServerStats& stats);
    void install(httplib::Server& server) override;

private:
    void serveReply(const QString& id, const httplib::Request& request, httplib::Response& response, int serial);

    const AdCatalog& m_catalog;
    AdServerStats& m_stats;
    std::map<std::string, std::string> m_pictures; // name -> PNG bytes
    std::atomic<int> m_served{0};
};
