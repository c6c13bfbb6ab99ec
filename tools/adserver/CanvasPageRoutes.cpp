/*
 * Serves each catalog ad's canvas page at "/canvas/ID" as HTML, built from the ad's title, text
 * and colours. The catalog is held by reference, so it must outlive these routes.
 */
#include "CanvasPageRoutes.h"

#include "RequestAddress.h"

#include <QUrl>

#include <httplib.h>

CanvasPageRoutes::CanvasPageRoutes(const AdCatalog& catalog)
    : m_catalog(catalog)
{
}

void CanvasPageRoutes::install(httplib::Server& server)
{
    // Only ids made of letters, digits, "_" and "-" match this route; any other path is not
    // answered here.
    server.Get(R"(/canvas/([A-Za-z0-9_-]+))", [this](const httplib::Request& request, httplib::Response& response) {
        serveCanvas(request, response);
    });
}

QString CanvasPageRoutes::pageFor(const AdCatalog::Ad& ad, const QString& baseURL)
{
    const QString landing = baseURL + QStringLiteral("/landing/") + ad.id;
    const QString launch = QStringLiteral("tavo://launch?url=") + QString::fromLatin1(QUrl::toPercentEncoding(landing));
    // Links go to the top frame: the shell page is the one the component watches.
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title><style>"
               "html,body{margin:0;height:100%;font-family:Helvetica,sans-serif;text-align:center}"
               "body{background:%2;color:#fff}h1{margin:0;padding:36px 12px 8px;font-size:26px}"
               "p{margin:0 16px 24px;font-size:16px}"
               "a{display:inline-block;margin:0 6px;padding:10px 18px;border-radius:8px;font-size:16px;"
               "font-weight:bold;text-decoration:none}"
               "#launch{background:%3;color:#000}#closecanvas{background:rgba(0,0,0,.35);color:#fff}"
               "</style></head><body><h1>%1</h1><p>%4</p>"
               "<a id=\"launch\" href=\"%5\" target=\"_top\">Find out more</a>"
               "<a id=\"closecanvas\" href=\"tavo://closecanvas\" target=\"_top\">No thanks</a>"
               "</body></html>")
        .arg(ad.title.toHtmlEscaped(), ad.colour.name(), ad.accent.name(), ad.text.toHtmlEscaped(),
             launch.toHtmlEscaped());
}

void CanvasPageRoutes::serveCanvas(const httplib::Request& request, httplib::Response& response) const
{
    // matches[1] is the id captured by the route pattern.
    const std::optional<AdCatalog::Ad> ad = m_catalog.find(QString::fromStdString(request.matches[1].str()));
    if (!ad) {
        response.status = 404;
        response.set_content("No such canvas.\n", "text/plain");
        return;
    }
    // The base URL comes from the request, so the links point back at whichever address the client
    // used.
    response.set_content(pageFor(*ad, RequestAddress::baseURL(request)).toStdString(), "text/html; charset=utf-8");
}
