#pragma once

#include "RouteSet.h"

#include <QByteArray>

// The ad component's canvas shell page, "/static/iphone/canvas.html"
// (static/canvas.html): it defines the script object "tavo" and cb(url,
// title), which shows the ad's canvas page in a frame below a bar with the
// title and a close button (a "tavo://closecanvas" link).
class CanvasShellRoutes : public RouteSet {
public:
    static constexpr const char* shellPath = "/static/iphone/canvas.html";

    CanvasShellRoutes();
    void install(httplib::Server& server) override;

private:
    QByteArray m_shell;
};
