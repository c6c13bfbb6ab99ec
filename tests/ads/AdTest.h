#pragma once

#include "service/ServiceTest.h"
#include "support/HttpFixtureServer.h"
#include "tavo/ads/TavoAd.h"
#include "tavo/ads/TavoAdDelegate.h"
#include "tavo/ads/TavoDelegate.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// A publisher whose every answer a test can set; unset answers count as not
// implemented.
struct TestPublisher : TavoDelegate {
    std::optional<QString> publisherIdAnswer = QStringLiteral("a3f07c19e52b846");
    std::optional<Color> backgroundColor, textColor;
    std::optional<bool> graySpinner, mayAskForLocationAnswer, testAd;
    LocationAnswer locationAnswer = LocationAnswer::notImplemented();
    int locationQuestions = 0;
    std::optional<QString> testAction, postal, area, genderAnswer, keywordsAnswer, search, endpoint;
    std::optional<QDate> birthday;

    std::optional<QString> publisherId() override { return publisherIdAnswer; }
    std::optional<Color> adBackgroundColor() override { return backgroundColor; }
    std::optional<Color> primaryTextColor() override { return textColor; }
    std::optional<bool> useGraySpinner() override { return graySpinner; }
    std::optional<bool> mayAskForLocation() override { return mayAskForLocationAnswer; }
    LocationAnswer location() override
    {
        ++locationQuestions;
        return locationAnswer;
    }
    std::optional<bool> useTestAd() override { return testAd; }
    std::optional<QString> testAdAction() override { return testAction; }
    std::optional<QString> postalCode() override { return postal; }
    std::optional<QString> areaCode() override { return area; }
    std::optional<QDate> dateOfBirth() override { return birthday; }
    std::optional<QString> gender() override { return genderAnswer; }
    std::optional<QString> keywords() override { return keywordsAnswer; }
    std::optional<QString> searchString() override { return search; }
    std::optional<QString> adserverEndpoint() override { return endpoint; }
};

// Records what ads report to their controller.
struct AdReports : TavoAdDelegate {
    int loads = 0;
    int failures = 0;
    int clickSuccesses = 0;
    int clickFailures = 0;
    std::optional<JSONValue> clickResponse;

    int outcomes() const { return loads + failures; }
    int clickOutcomes() const { return clickSuccesses + clickFailures; }

    QSizeF adSize() override { return {320, 44}; }
    void adDidFailToLoad(TavoAd&) override { ++failures; }
    void adDidLoad(TavoAd&) override { ++loads; }
    void clickDidSucceed(TavoAd&, const std::optional<JSONValue>& response) override
    {
        ++clickSuccesses;
        clickResponse = response;
    }
    void clickDidFail(TavoAd&) override { ++clickFailures; }
};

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
