/*
 * Builds the HTML landing pages at "/landing/ID". The constructor resolves the map and video hosts
 * from the environment once. serveLanding then picks the slow page, the "more" page or an ad page.
 * An ad page lists linksFor's links, and the in-server links and the affiliate port in them come
 * from the address the request was sent to.
 */
#include "LandingRoutes.h"

#include "RequestAddress.h"

#include <QtGlobal>

#include <httplib.h>

#include <chrono>
#include <thread>

namespace {

// The first of the two comma-separated names in variable, else fallback.
QString firstName(const char* variable, const QString& fallback)
{
    // Only a list of exactly two entries counts: "a.,b" gives "a.", while an unset variable (one
    // empty entry), a single name or three names give the fallback.
    const QStringList names = qEnvironmentVariable(variable).split(QLatin1Char(','));
    const QString first = names.size() == 2 ? names.first().trimmed() : QString();
    // A blank first entry, as in ",b", also falls back.
    return first.isEmpty() ? fallback : first;
}

QString pageHTML(const QString& title, const QString& body)
{
    // Only the title is escaped here; the body is inserted as given, so callers escape their own
    // text first.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body style=\"font-family:Helvetica,sans-serif;text-align:center\">%2</body></html>")
        .arg(title.toHtmlEscaped(), body);
}

} // namespace

LandingRoutes::LandingRoutes(const AdCatalog& catalog, const StoreHostTable& storeHosts)
    : m_catalog(catalog)
    , m_storeHosts(storeHosts)
{
    // A prefix such as "maps.example." becomes a host by adding "com".
    m_mapHost = firstName("TAVO_MAP_HOST_PREFIXES", QStringLiteral("maps.google."));
    // "maps.google." becomes "maps.google.com", while a full host such as "maps.example.org" is
    // kept as it is.
    if (m_mapHost.endsWith(QLatin1Char('.')))
        m_mapHost += QStringLiteral("com");
    m_videoHost = firstName("TAVO_VIDEO_HOSTS", QStringLiteral("www.youtube.com"));
}

void LandingRoutes::install(httplib::Server& server)
{
    server.Get(R"(/landing/([A-Za-z0-9_-]+))", [this](const httplib::Request& request, httplib::Response& response) {
        serveLanding(request, response);
    });
}

QList<std::pair<QString, QString>> LandingRoutes::linksFor(const httplib::Request& request) const
{
    // Taken from the request, so "/landing/more" and "/landing/slow" lead back to this server
    // under the name the client used.
    const QString base = RequestAddress::baseURL(request);
    // The affiliate link joins the store table's affiliate host with the request's port, so the
    // same server's StoreRoutes answers it and starts the store redirect chain.
    return {
        {QStringLiteral("More sounds"), base + QStringLiteral("/landing/more")},
        {QStringLiteral("Call us"), QStringLiteral("tel:5550100")},
        {QStringLiteral("Write to us"), QStringLiteral("mailto:hello@boing.example?subject=Boing")},
        {QStringLiteral("Get Boing Pro"), QStringLiteral("http://%1:%2/affiliate/boing-pro?ref=landing")
                                              .arg(m_storeHosts.affiliateHost())
                                              .arg(RequestAddress::port(request))},
        {QStringLiteral("Find a music shop"), QStringLiteral("http://%1/maps?q=music+shop").arg(m_mapHost)},
        {QStringLiteral("Watch the video"), QStringLiteral("http://%1/watch?v=boing").arg(m_videoHost)},
        {QStringLiteral("A slow page"), base + QStringLiteral("/landing/slow")},
        {QStringLiteral("A page that fails"), QStringLiteral("http://boing.invalid/")},
    };
}

void LandingRoutes::serveLanding(const httplib::Request& request, httplib::Response& response) const
{
    const QString id = QString::fromStdString(request.matches[1].str());
    QString page;
    if (id == QLatin1String("slow")) {
        // Blocks this handler's thread for slowPageSeconds (3 s) before anything is sent.
        std::this_thread::sleep_for(std::chrono::duration<double>(slowPageSeconds));
        page = pageHTML(QStringLiteral("Worth the wait"), QStringLiteral("<h1>Worth the wait</h1>"));
    } else if (id == QLatin1String("more")) {
        page = pageHTML(QStringLiteral("More sounds"),
                        QStringLiteral("<h1>More sounds</h1><p>Cowbell, kazoo, slide whistle.</p>"));
    } else {
        // An id missing from the catalog still gets a page, titled "Boing" with generic text and
        // the same links.
        const std::optional<AdCatalog::Ad> ad = m_catalog.find(id);
        const QString title = ad ? ad->title : QStringLiteral("Boing");
        const QString text = ad ? ad->text : QStringLiteral("Thanks for visiting.");
        QString links;
        for (const auto& [label, url] : linksFor(request))
            links += QStringLiteral("<p><a href=\"%1\">%2</a></p>").arg(url.toHtmlEscaped(), label.toHtmlEscaped());
        // Title and text are escaped; the links are already markup and go in raw.
        page = pageHTML(title, QStringLiteral("<h1>%1</h1><p>%2</p>%3").arg(title.toHtmlEscaped(), text.toHtmlEscaped(), links));
    }
    response.set_content(page.toStdString(), "text/html; charset=utf-8");
}
