#pragma once

#include "AdCatalog.h"
#include "RouteSet.h"

#include <QJsonObject>

class AdServerStats;
class StoreHostTable;

namespace httplib {
struct Request;
struct Response;
}

// Click reports at "/click?ad=ID&n=SERIAL" (GET without interaction data,
// POST with the JSON of it), counted per ad, the last body kept. The answer
// names where the click leads as "redirect_url": store actions ("app",
// "itunes") the affiliate link of the application ("http://AFFILIATE:PORT/
// affiliate/APP"), which redirects through the store hosts; "url" a landing
// page of this server ("/landing/ID", see LandingRoutes); "canvas" a canvas
// page ("/canvas/ID", see CanvasPageRoutes); others the ad's own URL
// ("sms:...", "mailto:...", "tel:..."). "call" and "contact" also name an
// acquisition URL ("/acquisition?ad=ID", see ActionRoutes), and a contact
// ad's answer carries its card under "contact" (ContactCard). Unknown ads
// answer 404.
class ClickRoutes : public RouteSet {
public:
    ClickRoutes(const AdCatalog& catalog, AdServerStats& stats, const StoreHostTable& storeHosts);
    void install(httplib::Server& server) override;

    QJsonObject responseFor(const AdCatalog::Ad& ad, const httplib::Request& request) const;

private:
    void serveClick(const httplib::Request& request, httplib::Response& response);

    const AdCatalog& m_catalog;
    AdServerStats& m_stats;
    const StoreHostTable& m_storeHosts;
};
