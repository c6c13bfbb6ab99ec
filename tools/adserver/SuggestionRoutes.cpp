/*
 * Registers the suggestion endpoints on an httplib server. All of them except the help page are
 * static handlers, and the suggestion ones share serveSuggestions, which turns the query parameter
 * into a compact JSON reply built by suggestionsFor. The help page is the only route that needs
 * the catalog, so only its handler captures this. Queries are matched against a fixed list of
 * sound names, with generated fallbacks when nothing matches.
 */
#include "SuggestionRoutes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

const std::string jsonType = "application/json";

// Built once on first use as a function-local static; suggestions come out in this list's order.
const QStringList& soundNames()
{
    static const QStringList names = {
        QStringLiteral("bell"),       QStringLiteral("bicycle bell"), QStringLiteral("boing"),
        QStringLiteral("bongo"),      QStringLiteral("bubble pop"),   QStringLiteral("cowbell"),
        QStringLiteral("cuckoo"),     QStringLiteral("doorbell"),     QStringLiteral("drum roll"),
        QStringLiteral("drum solo"),  QStringLiteral("duck quack"),   QStringLiteral("gong"),
        QStringLiteral("honk"),       QStringLiteral("laugh track"),  QStringLiteral("rimshot"),
        QStringLiteral("slide whistle"), QStringLiteral("snare drum"), QStringLiteral("spring"),
        QStringLiteral("tada"),       QStringLiteral("whoopee cushion"), QStringLiteral("wolf whistle"),
    };
    return names;
}

QString queryOf(const httplib::Request& request)
{
    return QString::fromStdString(request.get_param_value("query"));
}

} // namespace

SuggestionRoutes::SuggestionRoutes(const AdCatalog& catalog)
    : m_catalog(catalog)
{
}

void SuggestionRoutes::install(httplib::Server& server)
{
    server.Get("/suggest", [](const httplib::Request& request, httplib::Response& response) {
        serveSuggestions(request, response);
    });
    server.Get("/suggest/slow", [](const httplib::Request& request, httplib::Response& response) {
        // The delay uses the untrimmed query length: "d" waits 3 x 0.4 = 1.2 s, "drum" or longer
        // waits 0, and the max keeps long queries from asking for a negative sleep.
        const int steps = std::max<int>(0, slowQueryLength - int(queryOf(request).size()));
        std::this_thread::sleep_for(std::chrono::duration<double>(steps * slowStepSeconds));
        serveSuggestions(request, response);
    });
    server.Get("/suggest/fail", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("The suggestions fail on purpose.\n", "text/plain");
    });
    server.Get("/suggest/nodata", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", jsonType);
    });
    server.Get(R"(/search-help/([A-Za-z0-9_-]+))", [this](const httplib::Request& request, httplib::Response& response) {
        serveHelp(request, response);
    });
}

QStringList SuggestionRoutes::suggestionsFor(const QString& query)
{
    // Trimmed first, so " bo " matches like "bo" and an all-space query returns no suggestions.
    const QString text = query.trimmed();
    if (text.isEmpty())
        return {};
    QStringList suggestions;
    for (const QString& name : soundNames()) {
        // Scans the whole list but keeps at most maximumSuggestions; "b" yields bell, bicycle
        // bell, boing, bongo and bubble pop, in list order.
        if (name.startsWith(text, Qt::CaseInsensitive) && suggestions.size() < maximumSuggestions)
            suggestions.append(name);
    }
    // Only when no name matches does the typed text get three endings, e.g. "xyz" gives "xyz
    // sound", "xyz ringtone" and "xyz remix".
    if (suggestions.isEmpty()) {
        for (const char* ending : {" sound", " ringtone", " remix"})
            suggestions.append(text + QLatin1String(ending));
    }
    return suggestions;
}

void SuggestionRoutes::serveSuggestions(const httplib::Request& request, httplib::Response& response)
{
    const QJsonObject reply{{QStringLiteral("data"), QJsonArray::fromStringList(suggestionsFor(queryOf(request)))}};
    response.set_content(QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString(), jsonType);
}

void SuggestionRoutes::serveHelp(const httplib::Request& request, httplib::Response& response) const
{
    // An id not in the catalog still gets a page, under the generic title.
    const std::optional<AdCatalog::Ad> ad = m_catalog.find(QString::fromStdString(request.matches[1].str()));
    const QString title = ad ? ad->title : QStringLiteral("Sound search");
    // Both %1 markers take the escaped title, so a title containing < or & cannot break the
    // markup.
    const QString page = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
        "<body style=\"font-family:Helvetica,sans-serif;margin:16px;color:#222\">"
        "<h2>%1</h2><p>Type the name of a sound: a word is enough.</p>"
        "<p>Try <b>drum</b>, <b>bell</b> or <b>whistle</b>. Pick a suggestion, or press Return to search "
        "for what you typed.</p></body></html>")
                             .arg(title.toHtmlEscaped());
    response.set_content(page.toStdString(), "text/html; charset=utf-8");
}
