/*
 * Answers click reports with JSON that tells the component where the click leads, counting each
 * click and keeping POST bodies in the shared stats. serveClick() finds the ad, records the hit,
 * and then builds the answer with responseFor(). The redirect depends on the ad's action, and
 * "call", "contact" and contact-card ads add further keys.
 */
#include "ClickRoutes.h"

#include "AdServerStats.h"
#include "ContactCard.h"
#include "RequestAddress.h"
#include "StoreHostTable.h"

#include <QJsonDocument>
#include <QUrl>

#include <httplib.h>

ClickRoutes::ClickRoutes(const AdCatalog& catalog, AdServerStats& stats, const StoreHostTable& storeHosts)
    : m_catalog(catalog)
    , m_stats(stats)
    , m_storeHosts(storeHosts)
{
}

void ClickRoutes::install(httplib::Server& server)
{
    // One handler serves both methods; only POST records a body.
    const auto click = [this](const httplib::Request& request, httplib::Response& response) {
        serveClick(request, response);
    };
    server.Get("/click", click);
    server.Post("/click", click);
}

QJsonObject ClickRoutes::responseFor(const AdCatalog::Ad& ad, const httplib::Request& request) const
{
    const QString base = RequestAddress::baseURL(request);
    QString redirect;
    if (ad.action == QLatin1String("app") || ad.action == QLatin1String("itunes")) {
        redirect = QStringLiteral("http://%1:%2/affiliate/%3?ref=%4")
                       .arg(m_storeHosts.affiliateHost())
                       .arg(RequestAddress::port(request))
                       .arg(ad.target, ad.id);
    } else if (ad.action == QLatin1String("canvas")) {
        redirect = base + QStringLiteral("/canvas/") + ad.id;
    } else if (ad.target.isEmpty()) {
        redirect = base + QStringLiteral("/landing/") + ad.id;
    } else {
        redirect = ad.target;
    }
    QJsonObject response{{QStringLiteral("redirect_url"), redirect}};
    if (ad.action == QLatin1String("call") || ad.action == QLatin1String("contact"))
        response[QStringLiteral("acquisition_url")] = base + QStringLiteral("/acquisition?ad=") + ad.id;
    // ContactCard gives an empty object for every ad but its one contact ad, and then the key is
    // left out.
    if (const QJsonObject card = ContactCard::forAd(ad.id, base); !card.isEmpty())
        response[QStringLiteral("contact")] = card;
    return response;
}

void ClickRoutes::serveClick(const httplib::Request& request, httplib::Response& response)
{
    const QString id = QString::fromStdString(request.get_param_value("ad"));
    std::optional<AdCatalog::Ad> ad = m_catalog.find(id);
    // The id "test" with an "action" parameter builds an ad for that action in place of the
    // catalog entry; without "action", "test" is looked up like any other id.
    if (id == QLatin1String("test") && request.has_param("action"))
        ad = AdCatalog::testAd(QString::fromStdString(request.get_param_value("action")));
    if (!ad) {
        response.status = 404;
        response.set_content("No such ad.\n", "text/plain");
        return;
    }
    // Counted under the ad's own id, so a test ad's clicks go under whatever id testAd() gives it.
    m_stats.count(ad->id, QStringLiteral("clicks"));
    if (request.method == "POST")
        m_stats.recordClickBody(ad->id, QString::fromStdString(request.body));
    const QByteArray body = QJsonDocument(responseFor(*ad, request)).toJson(QJsonDocument::Compact);
    response.set_content(body.toStdString(), "application/json");
}
