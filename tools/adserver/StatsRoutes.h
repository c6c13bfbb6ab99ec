#pragma once

#include "RouteSet.h"

class AdServerStats;
class FailureMode;

// "/stats": the hit counters as JSON, with the failure mode in force.
// "/control/fail-mode?mode=MODE" (GET or POST): changes the failure mode
// (see FailureMode) and answers {"failMode": "MODE"}; an unknown mode
// answers 400 and changes nothing.
class StatsRoutes : public RouteSet {
public:
    StatsRoutes(const AdServerStats& stats, FailureMode& failureMode);
    void install(httplib::Server& server) override;

private:
    const AdServerStats& m_stats;
    FailureMode& m_failureMode;
};
