/*
 * Exposes the hit counters together with the current failure mode at "/stats". One handler,
 * registered for both GET and POST, sets the mode. Both answers are indented JSON marked no-store.
 */
#include "StatsRoutes.h"

#include "AdServerStats.h"
#include "FailureMode.h"

#include <QJsonDocument>

#include <httplib.h>

namespace {

void answerJson(httplib::Response& response, const QJsonObject& object)
{
    // no-store so that polling clients always see current counts and the current mode.
    response.set_header("Cache-Control", "no-store");
    response.set_content(QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString(), "application/json");
}

} // namespace

StatsRoutes::StatsRoutes(const AdServerStats& stats, FailureMode& failureMode)
    : m_stats(stats)
    , m_failureMode(failureMode)
{
}

void StatsRoutes::install(httplib::Server& server)
{
    server.Get("/stats", [this](const httplib::Request&, httplib::Response& response) {
        QJsonObject stats = m_stats.toJson();
        stats[QStringLiteral("failMode")] = m_failureMode.current().text();
        answerJson(response, stats);
    });
    const auto control = [this](const httplib::Request& request, httplib::Response& response) {
        // An absent "mode" parameter reaches parse as an empty string.
        const std::optional<FailureMode::Mode> mode =
            FailureMode::parse(QString::fromStdString(request.get_param_value("mode")));
        if (!mode) {
            response.status = 400;
            response.set_content("Unknown failure mode.\n", "text/plain");
            return;
        }
        m_failureMode.set(*mode);
        // The reply echoes the mode's text as parsed, not the raw parameter.
        answerJson(response, {{QStringLiteral("failMode"), mode->text()}});
    };
    server.Get("/control/fail-mode", control);
    // The same lambda is copied into both registrations, so GET and POST behave the same.
    server.Post("/control/fail-mode", control);
}
