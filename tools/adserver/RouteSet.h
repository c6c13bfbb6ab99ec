#pragma once

namespace httplib {
class Server;
}

// One kind of content the reference ad server serves (icons, strings
// tables, and later ad replies, clicks, pixels): it installs its handlers
// on the server. Handlers run on the server's worker threads, so what they
// read must not change after install().
class RouteSet {
public:
    virtual ~RouteSet() = default;
    virtual void install(httplib::Server& server) = 0;
};
