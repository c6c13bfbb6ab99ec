#pragma once

#include "RouteSet.h"

class AdServerStats;
class StoreHostTable;

namespace httplib {
struct Request;
struct Response;
}

// The application store and its affiliate links, answered by whichever of
// the store host table's names the request was sent to:
//   "/affiliate/APP?ref=AD" redirects (302) to "http://SECOND:PORT/app/APP
//   ?mt=8&ref=AD" on the second store host;
//   "/app/APP" on any host but the main store host redirects (301) to the
//   same path and query on the main store host, where it shows the store
//   page of the application.
// Hits are counted per application: "affiliate", "store redirects", "store
// pages".
class StoreRoutes : public RouteSet {
public:
    StoreRoutes(AdServerStats& stats, const StoreHostTable& storeHosts);
    void install(httplib::Server& server) override;

private:
    void serveAffiliateLink(const httplib::Request& request, httplib::Response& response);
    void serveApp(const httplib::Request& request, httplib::Response& response);

    AdServerStats& m_stats;
    const StoreHostTable& m_storeHosts;
};
