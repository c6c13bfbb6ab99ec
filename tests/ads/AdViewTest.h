#pragma once

#include "AdTest.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Ad views and banners against the fixture server: ad pictures, action
// icons and a click endpoint are served, the browser icons are cached.
class AdViewTest : public AdTest {
protected:
    AdViewTest();

    // Between the rows of a table: AdTest's reset, with the browser icons
    // cached again.
    void resetForNextRow();

    // A text ad with a 38 x 38 picture and the action's icon.
    QByteArray textReply(const QString& text, const QString& action = QStringLiteral("url")) const;
    // A full-banner picture (320 x 44, green).
    QByteArray bannerReply(const QString& action = QStringLiteral("url")) const;
    // Answers the click report with {"redirect_url": url}.
    void serveClickRedirect(const QString& url);
    // An ad made with the test's publisher, loaded from reply.
    std::shared_ptr<TavoAd> loadReadyAd(const QByteArray& reply);
    // Requests of the ad endpoint so far.
    int adRequestCount() const;
    // Requests of path so far.
    int requestCount(const std::string& path) const;

    static bool waitFor(const std::function<bool()>& done);
    // Lets the ad's pixels, image downloads and click reports end: each holds
    // the ad while it runs, so one still out when the test program exits is
    // reported as a leak.
    static void waitForDownloadsOf(const std::shared_ptr<TavoAd>& ad);
};
