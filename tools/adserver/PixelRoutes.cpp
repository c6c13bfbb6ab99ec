/*
 * Registers two GET paths that share one handler. It counts a hit for the "ad" query value under
 * the route's kind and answers a fixed 43-byte transparent GIF.
 */
#include "PixelRoutes.h"

#include "AdServerStats.h"

#include <httplib.h>

namespace {

// The smallest transparent GIF.
const std::string transparentPixel("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00"
                                   "\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                                   43);

} // namespace

PixelRoutes::PixelRoutes(AdServerStats& stats)
    : m_stats(stats)
{
}

void PixelRoutes::install(httplib::Server& server)
{
    // Each lambda captures its own copy of counted, so "/pixel/cpm" counts "cpm" and
    // "/pixel/track" counts "tracking".
    for (const auto& [path, kind] : {std::pair{"/pixel/cpm", "cpm"}, std::pair{"/pixel/track", "tracking"}}) {
        const QString counted = QString::fromLatin1(kind);
        server.Get(path, [this, counted](const httplib::Request& request, httplib::Response& response) {
            m_stats.count(QString::fromStdString(request.get_param_value("ad")), counted);
            // no-store makes every view reach the server, so every view is counted.
            response.set_header("Cache-Control", "no-store");
            response.set_content(transparentPixel, "image/gif");
        });
    }
}
