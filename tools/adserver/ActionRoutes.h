#pragma once

#include "RouteSet.h"

#include <map>
#include <string>

class AdCatalog;
class AdServerStats;

// What follows a call or contact click: the acquisition record
// "/acquisition?ad=ID" (an empty 200, counted for the ad as
// "acquisitions") and the pictures of the contact cards
// ("/static/contacts/ID.png").
class ActionRoutes : public RouteSet {
public:
    ActionRoutes(const AdCatalog& catalog, AdServerStats& stats);
    void install(httplib::Server& server) override;

private:
    AdServerStats& m_stats;
    std::map<std::string, std::string> m_pictures; // ad id → PNG
};
