#pragma once

#include "AdCatalog.h"
#include "RouteSet.h"

#include <QStringList>

namespace httplib {
struct Request;
struct Response;
}

// What search ads read besides their reply: suggestions for the text typed
// so far, and the help page shown under the search bar.
//
//   /suggest?query=TEXT        {"data": [...]}: sound names that start
//                              with TEXT (any case), else TEXT with a few
//                              endings; at most maximumSuggestions
//   /suggest/slow?query=TEXT   the same, answered after
//                              (slowQueryLength - length of TEXT) x
//                              slowStepSeconds, so that replies for shorter,
//                              older texts arrive after newer ones
//   /suggest/fail              status 500
//   /suggest/nodata            {} (a reply without "data")
//   /search-help/ID            the help page of the search ad ID
//
// Other parameters (the ad, the publisher's demographic values) are
// accepted and ignored; the request log shows them.
class SuggestionRoutes : public RouteSet {
public:
    static constexpr int maximumSuggestions = 8;
    static constexpr int slowQueryLength = 4;
    static constexpr double slowStepSeconds = 0.4;

    explicit SuggestionRoutes(const AdCatalog& catalog);
    void install(httplib::Server& server) override;

    // The suggestions for query.
    static QStringList suggestionsFor(const QString& query);

private:
    static void serveSuggestions(const httplib::Request& request, httplib::Response& response);
    void serveHelp(const httplib::Request& request, httplib::Response& response) const;

    const AdCatalog& m_catalog;
};
