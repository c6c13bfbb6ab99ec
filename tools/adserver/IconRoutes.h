#pragma once

#include "RouteSet.h"

#include <map>
#include <string>

// The browser toolbar icons at "/static/iphone/browser/NAME.png" and the
// action icons at "/static/iphone/img/NAME.png", drawn once when the server
// starts. Other names answer 404.
class IconRoutes : public RouteSet {
public:
    IconRoutes();
    void install(httplib::Server& server) override;

private:
    std::map<std::string, std::string> m_browserIcons; // name -> PNG bytes
    std::map<std::string, std::string> m_actionIcons;
};
