#include "AdServer.h"

#include "IconRoutes.h"
#include "StringsTableRoutes.h"

#include <httplib.h>

namespace {

// Nothing the component sends comes near this; larger bodies are refused.
constexpr std::size_t maximumRequestBody = 1024 * 1024;

} // namespace

AdServer::AdServer(Options options)
    : m_options(std::move(options))
    , m_server(std::make_unique<httplib::Server>())
{
    m_routes.push_back(std::make_unique<IconRoutes>());
    m_routes.push_back(std::make_unique<StringsTableRoutes>());
    for (const auto& routes : m_routes)
        routes->install(*m_server);
    m_server->set_payload_max_length(maximumRequestBody);
    m_server->set_keep_alive_max_count(m_options.requestsPerConnection);
    m_server->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        m_log.record(request, response);
    });
}

AdServer::~AdServer() = default;

bool AdServer::start(QString* error)
{
    if (!m_options.logPath.isEmpty() && !m_log.openFile(m_options.logPath, error))
        return false;
    m_log.setEchoToStandardOutput(m_options.logToStandardOutput);
    if (m_options.port == 0) {
        m_port = m_server->bind_to_any_port(m_options.host);
    } else if (m_server->bind_to_port(m_options.host, m_options.port)) {
        m_port = m_options.port;
    }
    if (m_port <= 0) {
        *error = QStringLiteral("cannot listen on %1:%2")
                     .arg(QString::fromStdString(m_options.host))
                     .arg(m_options.port);
        return false;
    }
    return true;
}

void AdServer::run()
{
    m_server->listen_after_bind();
}

void AdServer::stop()
{
    m_server->stop();
}
