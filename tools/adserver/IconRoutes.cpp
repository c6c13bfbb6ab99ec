/*
 * Serves PNG icons from two name-to-bytes maps that the constructor fills once by drawing and
 * encoding every name IconPainter lists. install registers one GET pattern per map, and both hand
 * the captured name to serve for lookup. The maps are written only in the constructor, so handlers
 * on worker threads only read them.
 */
#include "IconRoutes.h"

#include "IconPainter.h"

#include <httplib.h>

namespace {

void serve(const std::map<std::string, std::string>& icons, const httplib::Request& request,
           httplib::Response& response)
{
    // matches[1] is the ([^/]+) capture, so "/static/iphone/img/play.png" looks up "play"; any
    // name not drawn at construction gets the 404 text.
    const auto found = icons.find(request.matches[1].str());
    if (found == icons.end()) {
        response.status = 404;
        response.set_content("No such icon.\n", "text/plain");
        return;
    }
    // The bytes stay the same for the life of the process, so clients may cache each icon for a
    // day.
    response.set_header("Cache-Control", "max-age=86400");
    response.set_content(found->second, "image/png");
}

} // namespace

IconRoutes::IconRoutes()
{
    for (const QString& name : IconPainter::browserIconNames())
        m_browserIcons[name.toStdString()] = IconPainter::png(IconPainter::browserIcon(name)).toStdString();
    for (const QString& name : IconPainter::actionIconNames())
        m_actionIcons[name.toStdString()] = IconPainter::png(IconPainter::actionIcon(name)).toStdString();
}

void IconRoutes::install(httplib::Server& server)
{
    server.Get(R"(/static/iphone/browser/([^/]+)\.png)", [this](const httplib::Request& request, httplib::Response& response) {
        serve(m_browserIcons, request, response);
    });
    server.Get(R"(/static/iphone/img/([^/]+)\.png)", [this](const httplib::Request& request, httplib::Response& response) {
        serve(m_actionIcons, request, response);
    });
}
