/*
 * Plays the store hosts. "/affiliate/APP" counts a hit and answers 302 to the second host on the
 * same port. "/app/APP" on any host but the main one counts a hit and answers 301 to the main host
 * with the query kept. On the main host it serves the page, so a click follows affiliate, then
 * second host, then main host, then page.
 */
#include "StoreRoutes.h"

#include "AdServerStats.h"
#include "RequestAddress.h"
#include "StoreHostTable.h"

#include <QUrl>

#include <httplib.h>

namespace {

std::string rawQuery(const httplib::Request& request)
{
    // The raw text after "?" is kept, so its encoding passes through unchanged.
    const std::size_t question = request.target.find('?');
    return question == std::string::npos ? std::string() : request.target.substr(question + 1);
}

} // namespace

StoreRoutes::StoreRoutes(AdServerStats& stats, const StoreHostTable& storeHosts)
    : m_stats(stats)
    , m_storeHosts(storeHosts)
{
}

void StoreRoutes::install(httplib::Server& server)
{
    server.Get(R"(/affiliate/([A-Za-z0-9_-]+))", [this](const httplib::Request& request, httplib::Response& response) {
        serveAffiliateLink(request, response);
    });
    server.Get(R"(/app/([A-Za-z0-9_-]+))", [this](const httplib::Request& request, httplib::Response& response) {
        serveApp(request, response);
    });
}

void StoreRoutes::serveAffiliateLink(const httplib::Request& request, httplib::Response& response)
{
    const QString app = QString::fromStdString(request.matches[1].str());
    m_stats.count(app, QStringLiteral("affiliate"));
    // httplib hands ref over decoded, so it is encoded again: "a b&c" becomes "a%20b%26c" and
    // cannot break the query.
    const QString ref = QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(request.get_param_value("ref"))));
    const QString target = QStringLiteral("http://%1:%2/app/%3?mt=8&ref=%4")
                               .arg(m_storeHosts.secondHost())
                               .arg(RequestAddress::port(request))
                               .arg(app, ref);
    response.set_redirect(target.toStdString(), 302);
}

void StoreRoutes::serveApp(const httplib::Request& request, httplib::Response& response)
{
    const QString app = QString::fromStdString(request.matches[1].str());
    // Only the host is compared, never the port; any host other than the main one, the second host
    // included, is redirected.
    if (RequestAddress::host(request) != m_storeHosts.mainHost()) {
        m_stats.count(app, QStringLiteral("store redirects"));
        QString target = QStringLiteral("http://%1:%2/app/%3")
                             .arg(m_storeHosts.mainHost())
                             .arg(RequestAddress::port(request))
                             .arg(app);
        // The query is appended unchanged, and "?" is added only when there is one.
        if (const std::string query = rawQuery(request); !query.empty())
            target += QLatin1Char('?') + QString::fromStdString(query);
        response.set_redirect(target.toStdString(), 301);
        return;
    }
    m_stats.count(app, QStringLiteral("store pages"));
    // The app name goes in escaped, as title and heading.
    const QString page = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                        "<body><h1>%1</h1><p>Get it from the store.</p></body></html>")
                             .arg(app.toHtmlEscaped());
    response.set_content(page.toStdString(), "text/html; charset=utf-8");
}
