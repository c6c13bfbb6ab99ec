#pragma once

#include "AdCatalog.h"
#include "AdServerStats.h"
#include "FailureMode.h"
#include "RouteSet.h"
#include "StoreHostTable.h"

#include <memory>
#include <vector>

// Everything of the ad network: ad replies and pictures (AdRoutes), click
// reports (ClickRoutes), landing pages (LandingRoutes), pixels (PixelRoutes), the store
// and its affiliate links (StoreRoutes), the counters and the failure
// control (StatsRoutes), with the state they share.
class AdNetworkRoutes : public RouteSet {
public:
    AdNetworkRoutes(const FailureMode::Mode& failMode, const StoreHostTable& storeHosts);
    ~AdNetworkRoutes() override;
    void install(httplib::Server& server) override;

    const AdCatalog& catalog() const { return m_catalog; }
    AdCatalog& catalog() { return m_catalog; } // changed only before the routes are installed
    const AdServerStats& stats() const { return m_stats; }
    FailureMode& failureMode() { return m_failureMode; }
    const StoreHostTable& storeHosts() const { return m_storeHosts; }

private:
    AdCatalog m_catalog;
    AdServerStats m_stats;
    FailureMode m_failureMode;
    StoreHostTable m_storeHosts;
    std::vector<std::unique_ptr<RouteSet>> m_routes;
};
