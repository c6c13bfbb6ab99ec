#pragma once

#include "FailureMode.h"
#include "RequestLog.h"
#include "RouteSet.h"
#include "StoreHostTable.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <thread>
#include <vector>

class AdNetworkRoutes;

namespace httplib {
class Server;
}

// The reference ad server: the static content of the ad component (browser
// and action icons, strings tables) and the ad network (ads, clicks, pixels,
// store links), each kind in a RouteSet, with every request written to the
// request log. Requests are served on worker threads.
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
        // How the ad request endpoint fails on purpose (FailureMode).
        FailureMode::Mode failMode;
        // The store and affiliate host names the server answers as. Those
        // that are IPv4 addresses other than host are listened on too, at
        // the same port (the loopback defaults all reach this machine).
        StoreHostTable storeHosts = StoreHostTable::fromEnvironment();
        // The ads served in turn, by id; empty: the whole catalog. Unknown
        // ids leave the whole catalog.
        QStringList ads;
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
    AdNetworkRoutes& adNetwork() const { return *m_adNetwork; }
    // The store host addresses listened on besides host.
    const std::vector<std::string>& storeHostAddresses() const { return m_storeHostAddresses; }

private:
    void configure(httplib::Server& server);
    bool listenOnStoreHosts(QString* error);

    Options m_options;
    std::unique_ptr<httplib::Server> m_server;
    AdNetworkRoutes* m_adNetwork = nullptr; // one of m_routes
    std::vector<std::unique_ptr<httplib::Server>> m_storeHostServers;
    std::vector<std::string> m_storeHostAddresses;
    std::vector<std::thread> m_storeHostThreads;
    std::vector<std::unique_ptr<RouteSet>> m_routes;
    RequestLog m_log;
    int m_port = 0;
};
