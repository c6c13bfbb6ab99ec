#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}

// A real HTTP server on a loopback address and a free port, running on its
// own thread for the life of the object. Routes are programmed by exact path
// (status, headers, body, a delay, a hold until released, a connection
// dropped in the middle of the body); unknown paths answer 404. Every request
// is recorded as the server saw it. Each connection serves one request, so
// no idle connection outlives a test.
class HttpFixtureServer {
public:
    struct Reply {
        Reply(int status = 200, QByteArray body = {})
            : status(status)
            , body(std::move(body))
        {
        }
        Reply& withHeader(std::string name, std::string value)
        {
            headers.emplace_back(std::move(name), std::move(value));
            return *this;
        }
        Reply& delayedBy(double seconds)
        {
            delaySeconds = seconds;
            return *this;
        }
        Reply& held()
        {
            hold = true;
            return *this;
        }
        Reply& droppedAfter(std::size_t bytes)
        {
            dropAfterBytes = bytes;
            return *this;
        }
        Reply& trickled(double secondsPerByte)
        {
            trickleSeconds = secondsPerByte;
            return *this;
        }

        int status;
        QByteArray body;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string contentType = "application/octet-stream";
        // Real seconds the server waits before answering (the client's clock
        // is not involved).
        double delaySeconds = 0;
        // Answer only after release() or when the server stops.
        bool hold = false;
        // Send the status, the headers (announcing the whole body) and this
        // many body bytes, then close the connection.
        std::optional<std::size_t> dropAfterBytes;
        // Send the body in chunks of one byte, this many real seconds apart,
        // until it is sent or release() is called or the server stops.
        double trickleSeconds = 0;
    };

    struct Request {
        std::string method;
        std::string target; // path and query exactly as sent
        std::string path;   // percent escapes decoded
        std::string query;  // the raw text after "?"
        std::vector<std::pair<std::string, std::string>> headers;
        QByteArray body;

        // The first header of that name (any case).
        std::optional<std::string> header(const std::string& name) const;
    };

    explicit HttpFixtureServer(const std::string& host = "127.0.0.1");
    ~HttpFixtureServer();
    HttpFixtureServer(const HttpFixtureServer&) = delete;
    HttpFixtureServer& operator=(const HttpFixtureServer&) = delete;

    int port() const { return m_port; }
    // "http://HOST:PORT" followed by path.
    QString url(const std::string& path) const;

    void route(const std::string& path, Reply reply);
    void redirect(const std::string& from, const std::string& to, int status = 302);

    std::vector<Request> requests() const;
    std::size_t requestCount() const;
    // Drops the record of requests so far (a long run keeps it small).
    void forgetRequests();
    // Lets held requests answer; from then on nothing is held.
    void release();

private:
    void handle(const httplib::Request& request, httplib::Response& response);
    void record(const httplib::Request& request);
    void waitBeforeAnswering(const Reply& reply);
    void trickle(const Reply& reply, httplib::Response& response);

    std::string m_host;
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_releasedOrStopping = false;
    std::map<std::string, Reply> m_routes;
    std::vector<Request> m_requests;
};
