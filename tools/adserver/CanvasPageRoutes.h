#pragma once

#include "AdCatalog.h"
#include "RouteSet.h"

#include <QString>

namespace httplib {
struct Request;
struct Response;
}

// The canvas pages that "canvas" clicks lead to, at "/canvas/ID", shown by
// the component inside its canvas shell (320 x 263 points below the shell's
// bar): the ad's title and text on its colours, a button that opens the
// ad's landing page outside ("tavo://launch?url=..." with
// "/landing/ID") and one that closes the canvas ("tavo://closecanvas").
// Unknown ids answer 404.
class CanvasPageRoutes : public RouteSet {
public:
    explicit CanvasPageRoutes(const AdCatalog& catalog);
    void install(httplib::Server& server) override;

    // The page of an ad, as served to a request on baseURL.
    static QString pageFor(const AdCatalog::Ad& ad, const QString& baseURL);

private:
    void serveCanvas(const httplib::Request& request, httplib::Response& response) const;

    const AdCatalog& m_catalog;
};
