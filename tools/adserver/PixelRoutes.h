#pragma once

#include "RouteSet.h"

class AdServerStats;

// The accounting pixel "/pixel/cpm?ad=ID" and the tracking pixel
// "/pixel/track?ad=ID": a transparent 1 x 1 GIF, each hit counted for the
// ad ("cpm", "tracking").
class PixelRoutes : public RouteSet {
public:
    explicit PixelRoutes(AdServerStats& stats);
    void install(httplib::Server& server) override;

private:
    AdServerStats& m_stats;
};
