#include "HttpFixtureServer.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <strings.h>

std::optional<std::string> HttpFixtureServer::Request::header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (::strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    }
    return std::nullopt;
}

HttpFixtureServer::HttpFixtureServer(const std::string& host)
    : m_host(host)
    , m_server(std::make_unique<httplib::Server>())
{
    m_server->set_keep_alive_max_count(1);
    // A client that goes away mid-request must not hold stop() for long.
    m_server->set_keep_alive_timeout(1);
    m_server->set_read_timeout(1, 0);
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Delete(".*", handler);
    m_server->Options(".*", handler);
    m_server->Patch(".*", handler);
    m_port = m_server->bind_to_any_port(m_host);
    if (m_port <= 0)
        throw std::runtime_error("the fixture server cannot bind to " + m_host);
    // Connections wait in the listen queue until the accept loop runs.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only reaches a server that runs, so wait until it does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpFixtureServer::~HttpFixtureServer()
{
    release();
    m_server->stop();
    m_thread.join();
}

QString HttpFixtureServer::url(const std::string& path) const
{
    return QStringLiteral("http://%1:%2%3")
        .arg(QString::fromStdString(m_host))
        .arg(m_port)
        .arg(QString::fromStdString(path));
}

void HttpFixtureServer::route(const std::string& path, Reply reply)
{
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(reply);
}

void HttpFixtureServer::redirect(const std::string& from, const std::string& to, int status)
{
    route(from, Reply(status, "moved").withHeader("Location", to));
}

void HttpFixtureServer::forgetRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

std::vector<HttpFixtureServer::Request> HttpFixtureServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t HttpFixtureServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void HttpFixtureServer::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_releasedOrStopping = true;
    }
    m_released.notify_all();
}

void HttpFixtureServer::record(const httplib::Request& request)
{
    Request seen;
    seen.method = request.method;
    seen.target = request.target;
    seen.path = request.path;
    const std::size_t question = request.target.find('?');
    if (question != std::string::npos)
        seen.query = request.target.substr(question + 1);
    for (const auto& [name, value] : request.headers) {
        // httplib adds these itself; they were not on the wire.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        seen.headers.emplace_back(name, value);
    }
    seen.body = QByteArray::fromStdString(request.body);
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(seen));
}

void HttpFixtureServer::waitBeforeAnswering(const Reply& reply)
{
    std::unique_lock lock(m_mutex);
    if (reply.hold)
        m_released.wait(lock, [this] { return m_releasedOrStopping; });
    if (reply.delaySeconds > 0) {
        m_released.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds),
                            [this] { return m_releasedOrStopping; });
    }
}

void HttpFixtureServer::handle(const httplib::Request& request, httplib::Response& response)
{
    record(request);
    std::optional<Reply> reply;
    {
        std::lock_guard lock(m_mutex);
        if (auto found = m_routes.find(request.path); found != m_routes.end())
            reply = found->second;
    }
    if (!reply) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
    }
    waitBeforeAnswering(*reply);
    response.status = reply->status;
    for (const auto& [name, value] : reply->headers)
        response.set_header(name, value);
    if (reply->trickleSeconds > 0) {
        trickle(*reply, response);
        return;
    }
    const std::string body = reply->body.toStdString();
    if (!reply->dropAfterBytes) {
        response.set_content(body, reply->contentType);
        return;
    }
    const std::size_t sent = std::min(*reply->dropAfterBytes, body.size());
    response.set_content_provider(body.size(), reply->contentType,
                                  [body, sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      if (offset < sent)
                                          sink.write(body.data() + offset, sent - offset);
                                      return false; // closes the connection short of the announced length
                                  });
}

void HttpFixtureServer::trickle(const Reply& reply, httplib::Response& response)
{
    const std::string body = reply.body.toStdString();
    const auto interval = std::chrono::duration<double>(reply.trickleSeconds);
    response.set_chunked_content_provider(reply.contentType, [this, body, interval](std::size_t offset,
                                                                                   httplib::DataSink& sink) {
        if (offset >= body.size()) {
            sink.done();
            return true;
        }
        if (offset > 0) {
            std::unique_lock lock(m_mutex);
            if (m_released.wait_for(lock, interval, [this] { return m_releasedOrStopping; }))
                return false; // closes the connection
        }
        return sink.write(body.data() + offset, 1);
    });
}
