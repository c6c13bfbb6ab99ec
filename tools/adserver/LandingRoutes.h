#pragma once

#include "AdCatalog.h"
#include "RouteSet.h"
#include "StoreHostTable.h"

#include <QString>

namespace httplib {
struct Request;
struct Response;
}

// The landing pages that "url" and "canvas" clicks lead to, at
// "/landing/ID": the ad's title and text and a list of links that show
// what the embedded browser does with each kind: a second page of this
// server ("/landing/more", for back and forward), a phone number, a mail
// address, a store link (the affiliate link of an application), a map and a
// video (on the first map host prefix and video host the component hands
// over; TAVO_MAP_HOST_PREFIXES and TAVO_VIDEO_HOSTS as for the component), a
// slow page ("/landing/slow", answered after slowPageSeconds) and a page
// that fails (a host name that never resolves). Unknown ids get a page
// without the ad's text.
class LandingRoutes : public RouteSet {
public:
    static constexpr double slowPageSeconds = 3.0;

    LandingRoutes(const AdCatalog& catalog, const StoreHostTable& storeHosts);
    void install(httplib::Server& server) override;

    // The links of the ad's landing page, as they appear on it: text and URL.
    QList<std::pair<QString, QString>> linksFor(const httplib::Request& request) const;

private:
    void serveLanding(const httplib::Request& request, httplib::Response& response) const;

    const AdCatalog& m_catalog;
    const StoreHostTable& m_storeHosts;
    QString m_mapHost;
    QString m_videoHost;
};
