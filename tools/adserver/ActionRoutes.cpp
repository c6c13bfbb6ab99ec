/*
 * Serves the routes that follow a call or contact click. Acquisition hits are counted in the
 * shared stats under the id from the "ad" parameter. Contact card pictures are rendered to PNG
 * once, at construction, and looked up later by the id captured from the request path.
 */
#include "ActionRoutes.h"

#include "AdCatalog.h"
#include "AdServerStats.h"
#include "ContactCard.h"
#include "IconPainter.h"

#include <httplib.h>

ActionRoutes::ActionRoutes(const AdCatalog& catalog, AdServerStats& stats)
    : m_stats(stats)
{
    for (const AdCatalog::Ad& ad : catalog.ads()) {
        // Only ads whose action is "contact" get a picture, so a request for any other id gets a
        // 404.
        if (ad.action == QLatin1String("contact"))
            m_pictures[ad.id.toStdString()] = IconPainter::png(ContactCard::picture(ad.id)).toStdString();
    }
}

void ActionRoutes::install(httplib::Server& server)
{
    server.Get("/acquisition", [this](const httplib::Request& request, httplib::Response& response) {
        m_stats.count(QString::fromStdString(request.get_param_value("ad")), QStringLiteral("acquisitions"));
        // no-store keeps caches from answering repeat hits, so each acquisition reaches the
        // counter.
        response.set_header("Cache-Control", "no-store");
        response.set_content("", "text/plain");
    });
    server.Get(R"(/static/contacts/([^/]+)\.png)", [this](const httplib::Request& request, httplib::Response& response) {
        const auto found = m_pictures.find(request.matches[1].str());
        if (found == m_pictures.end()) {
            response.status = 404;
            response.set_content("No such picture.\n", "text/plain");
            return;
        }
        response.set_content(found->second, "image/png");
    });
}
