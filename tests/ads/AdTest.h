#pragma once

#include "AdReports.h"
#include "TestPublisher.h"

#include "service/ServiceTest.h"
#include "support/HttpFixtureServer.h"
#include "tavo/ads/TavoAd.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// An ad component pointed at a fixture server: the ad server and the
// static-content host are both that server.
class AdTest : public ServiceTest {
protected:
    AdTest();

    // A new ad with the test's publisher and reports.
    std::shared_ptr<TavoAd> makeAd(std::int32_t format = 0);
    // Starts the ad and waits until it has loaded or failed.
    void requestAndWait(const std::shared_ptr<TavoAd>& ad);
    // Puts the four browser icons into the image cache.
    void cacheBrowserIcons();
    // Serves body as the reply to the ad request.
    void serveReply(const QByteArray& body, int status = 200);
    // PNG bytes of a w x h image of one colour.
    static QByteArray png(int width, int height, QColor color = Qt::red);
    // The paths the server saw since the last resetForNextRow(), in order,
    // without the localizer's requests.
    std::vector<std::string> requestedPaths() const;
    // Between the rows of a table: an empty image cache, no reports, and
    // requestedPaths() starting anew.
    void resetForNextRow();

    HttpFixtureServer server;
    TestPublisher publisher;
    std::shared_ptr<AdReports> reports = std::make_shared<AdReports>();

private:
    std::size_t m_requestBaseline = 0;
};
