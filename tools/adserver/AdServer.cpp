/*
 * Builds one set of routes and serves them on a main HTTP server and on one extra server for each
 * IPv4 store host address. The constructor creates the route sets and installs them on the main
 * server; start() opens the log, binds the main socket and then binds each extra server to the
 * port the main server got. run() starts every extra server on its own thread, then blocks on the
 * main server and joins the threads once it returns. stop() may come from another thread. Every
 * server installs the same route objects and writes to the one request log.
 */
#include "AdServer.h"

#include "AdNetworkRoutes.h"
#include "CanvasShellRoutes.h"
#include "IconRoutes.h"
#include "StringsTableRoutes.h"

#include <httplib.h>

#include <arpa/inet.h>

#include <chrono>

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
    m_routes.push_back(std::make_unique<CanvasShellRoutes>());
    // The raw pointer is taken before the move; the object stays owned by m_routes, so m_adNetwork
    // lives as long as this server.
    auto adNetwork = std::make_unique<AdNetworkRoutes>(m_options.failMode, m_options.storeHosts);
    m_adNetwork = adNetwork.get();
    // An empty list keeps the whole catalog in rotation.
    if (!m_options.ads.isEmpty())
        adNetwork->catalog().rotateOnly(m_options.ads);
    m_routes.push_back(std::move(adNetwork));
    // Must follow the pushes, since configure() installs whatever m_routes holds at that moment.
    configure(*m_server);
}

AdServer::~AdServer() = default;

void AdServer::configure(httplib::Server& server)
{
    // The same route objects go on every server, so their handlers may run on several threads at
    // once.
    for (const auto& routes : m_routes)
        routes->install(server);
    server.set_payload_max_length(maximumRequestBody);
    // Headers and body go out in separate sends: without this, a client on a
    // kept-alive connection waits for its delayed acknowledgement (40 ms).
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(m_options.requestsPerConnection);
    // Each server's logger captures this, so requests on every address land in the same m_log.
    server.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        m_log.record(request, response);
    });
}

bool AdServer::listenOnStoreHosts(QString* error)
{
    for (const QString& host : m_options.storeHosts.hosts()) {
        const std::string address = host.toStdString();
        in_addr parsed{};
        const bool listenable = ::inet_pton(AF_INET, address.c_str(), &parsed) == 1 && address != m_options.host
            && m_options.host != "0.0.0.0";
        // A duplicate address in the table would make a second bind to the same address and port,
        // so it is skipped.
        const bool seen = std::find(m_storeHostAddresses.begin(), m_storeHostAddresses.end(), address)
            != m_storeHostAddresses.end();
        if (!listenable || seen)
            continue;
        auto server = std::make_unique<httplib::Server>();
        configure(*server);
        // Uses m_port, so this runs only after start() has bound the main server; with port 0
        // every extra server shares the port the system chose.
        if (!server->bind_to_port(address, m_port)) {
            *error = QStringLiteral("cannot listen on store host %1:%2").arg(host).arg(m_port);
            return false;
        }
        m_storeHostServers.push_back(std::move(server));
        m_storeHostAddresses.push_back(address);
    }
    return true;
}

bool AdServer::start(QString* error)
{
    if (!m_options.logPath.isEmpty() && !m_log.openFile(m_options.logPath, error))
        return false;
    m_log.setEchoToStandardOutput(m_options.logToStandardOutput);
    // Port 0 asks for any free port and takes the one returned; a failed fixed-port bind leaves
    // m_port at 0, and both cases reach the check below.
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
    return listenOnStoreHosts(error);
}

void AdServer::run()
{
    for (const auto& server : m_storeHostServers) {
        // The lambda holds a reference to the server object, which m_storeHostServers keeps alive
        // until this object is destroyed.
        m_storeHostThreads.emplace_back([&server = *server] { server.listen_after_bind(); });
        // stop() reaches only a server that runs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Waits up to 10 seconds per server, polling every millisecond, so that a stop() coming
        // right after this still finds it running.
        while (!server->is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Blocks until stop(); the store host threads are joined only after it returns.
    m_server->listen_after_bind();
    for (std::thread& thread : m_storeHostThreads)
        thread.join();
    m_storeHostThreads.clear();
}

void AdServer::stop()
{
    // Stopping the main server ends run()'s blocking call; the extra servers must be stopped too,
    // or the joins in run() would wait forever.
    m_server->stop();
    for (const auto& server : m_storeHostServers)
        server->stop();
}
