/*
 * Serves the rich gallery: its index, a rotating ad endpoint, replies by id and the pictures. The
 * pictures are PNG-encoded once in the constructor. The rotation takes its serial from an atomic
 * counter. Both reply routes go through serveReply, which checks the catalog and builds the reply
 * with AdRoutes::replyFor.
 */
#include "RichGalleryRoutes.h"

#include "AdRoutes.h"
#include "AdServerStats.h"
#include "IconPainter.h"
#include "RequestAddress.h"
#include "RichGallery.h"
#include "RichImagePainter.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <httplib.h>

namespace {

const std::string jsonType = "application/json";

void notFound(httplib::Response& response)
{
    response.status = 404;
    response.set_content("No such rich ad.\n", "text/plain");
}

} // namespace

RichGalleryRoutes::RichGalleryRoutes(const AdCatalog& catalog, AdServerStats& stats)
    : m_catalog(catalog)
    , m_stats(stats)
{
    // Drawn before install, so the map is only read on worker threads.
    for (const QString& name : RichGallery::pictureNames())
        m_pictures[name.toStdString()] = IconPainter::png(RichImagePainter::picture(name)).toStdString();
}

void RichGalleryRoutes::install(httplib::Server& server)
{
    server.Get("/static/iphone/rich/", [](const httplib::Request&, httplib::Response& response) {
        const QJsonObject index{{QStringLiteral("ads"), QJsonArray::fromStringList(RichGallery::names())}};
        response.set_content(QJsonDocument(index).toJson(QJsonDocument::Compact).toStdString(), jsonType);
    });
    server.Get("/static/iphone/rich/ad_source.php", [this](const httplib::Request& request, httplib::Response& response) {
        // The atomic increment gives each request its own serial, starting at 1. With three names,
        // serial 1 picks names[0], serial 3 picks names[2] and serial 4 picks names[0] again.
        const int serial = ++m_served;
        const QStringList names = RichGallery::names();
        serveReply(names.at((serial - 1) % names.size()), request, response, serial);
    });
    server.Get(R"(/static/iphone/rich/([^/]+)\.json)", [this](const httplib::Request& request, httplib::Response& response) {
        // Serial 0 marks a fetch by id, which serveReply does not count as served.
        serveReply(QString::fromStdString(request.matches[1].str()), request, response, 0);
    });
    server.Get(R"(/static/iphone/rich/img/([^/]+)\.png)",
               [this](const httplib::Request& request, httplib::Response& response) {
                   // The captured name must be one the constructor drew; anything else gets 404.
                   const auto found = m_pictures.find(request.matches[1].str());
                   if (found == m_pictures.end())
                       return notFound(response);
                   response.set_content(found->second, "image/png");
               });
}

void RichGalleryRoutes::serveReply(const QString& id, const httplib::Request& request, httplib::Response& response,
                                   int serial)
{
    const std::optional<AdCatalog::Ad> ad = m_catalog.find(id);
    // The id must be in the catalog and be a Rich ad, so a gallery name missing from the catalog
    // also answers 404.
    if (!ad || ad->kind != AdCatalog::Kind::Rich)
        return notFound(response);
    if (serial > 0)
        m_stats.count(ad->id, QStringLiteral("served"));
    // The base is taken from the request, so the reply's links and pictures lead back to the
    // address the client used.
    const QJsonObject reply = AdRoutes::replyFor(*ad, RequestAddress::baseURL(request), serial);
    response.set_content(QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString(), jsonType);
}
