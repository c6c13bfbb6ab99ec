#pragma once

#include <QString>

namespace httplib {
struct Request;
}

// Where a request was sent: the host and port the client asked for (its
// Host header, or the address it reached without one), so that the links
// the server hands out lead back to the same server under the same name.
class RequestAddress {
public:
    // "http://HOST:PORT"
    static QString baseURL(const httplib::Request& request);
    // The host part, in lower case.
    static QString host(const httplib::Request& request);
    static int port(const httplib::Request& request);
};
