/*
 * Owns the catalog, stats, failure mode and store host table, and builds every route set around
 * them. install then registers each set on the server, in construction order.
 */
#include "AdNetworkRoutes.h"

#include "ActionRoutes.h"
#include "AdRoutes.h"
#include "CanvasPageRoutes.h"
#include "ClickRoutes.h"
#include "LandingRoutes.h"
#include "PixelRoutes.h"
#include "RichGalleryRoutes.h"
#include "StatsRoutes.h"
#include "StoreRoutes.h"
#include "SuggestionRoutes.h"

// Route sets such as AdRoutes keep references to these members, not to the arguments. m_routes is
// declared last, so it is destroyed before the state it points into.
AdNetworkRoutes::AdNetworkRoutes(const FailureMode::Mode& failMode, const StoreHostTable& storeHosts)
    : m_storeHosts(storeHosts)
{
    m_failureMode.set(failMode);
    m_routes.push_back(std::make_unique<AdRoutes>(m_catalog, m_stats, m_failureMode));
    m_routes.push_back(std::make_unique<ClickRoutes>(m_catalog, m_stats, m_storeHosts));
    m_routes.push_back(std::make_unique<LandingRoutes>(m_catalog, m_storeHosts));
    m_routes.push_back(std::make_unique<CanvasPageRoutes>(m_catalog));
    m_routes.push_back(std::make_unique<PixelRoutes>(m_stats));
    m_routes.push_back(std::make_unique<StoreRoutes>(m_stats, m_storeHosts));
    m_routes.push_back(std::make_unique<StatsRoutes>(m_stats, m_failureMode));
    m_routes.push_back(std::make_unique<ActionRoutes>(m_catalog, m_stats));
    m_routes.push_back(std::make_unique<SuggestionRoutes>(m_catalog));
    m_routes.push_back(std::make_unique<RichGalleryRoutes>(m_catalog, m_stats));
}

AdNetworkRoutes::~AdNetworkRoutes() = default;

void AdNetworkRoutes::install(httplib::Server& server)
{
    for (const auto& routes : m_routes)
        routes->install(server);
}
