#pragma once

#include "RequestLog.h"
#include "RouteSet.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

// The reference ad server: the static content of the ad component (browser
// and action icons, strings tables), each kind in a RouteSet, with every
// request written to the request log. Requests are served on worker threads.
class AdServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 8642; // 0: any free port
        QString logPath; // empty: no log file
        bool logToStandardOutput = false;
        // Requests one connection may carry; 1 closes each connection after
        // its answer, so that stop() need not wait for idle clients.
        std::size_t requestsPerConnection = 100;
    };

    explicit AdServer(Options options);
    ~AdServer();
    AdServer(const AdServer&) = delete;
    AdServer& operator=(const AdServer&) = delete;

    // Opens the log and binds the socket. False with a message on failure.
    bool start(QString* error);
    int port() const { return m_port; }
    // Serves until stop(); call after start().
    void run();
    // Ends run(); safe from another thread.
    void stop();

    const RequestLog& log() const { return m_log; }

private:
    Options m_options;
    std::unique_ptr<httplib::Server> m_server;
    std::vector<std::unique_ptr<RouteSet>> m_routes;
    RequestLog m_log;
    int m_port = 0;
};
