#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include "json/JSONValue.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <thread>

class TavoAdDelegate;
class TavoDelegate;
class TavoURLDownload;

// One advertisement, from the request until it is shown, clicked and
// dropped.
//
// Request: request() refreshes the localized strings (without waiting),
// fetches the embedded browser's icons that the image cache lacks, then
// sends the ad request (GET of the endpoint with the parameters of
// buildParams() as query). Reply: the body is parsed as a JSON object on a
// background thread of its own and handed back to the main thread; the ad
// takes its fields and, for a classic ad, downloads its image and action
// icon. The outcome goes to the adDelegate: adDidLoad() or
// adDidFailToLoad(), once. Clicks are reported to the reply's click URL.
//
// Ownership: ads are shared (create()); the controller owns the ads it
// shows or loads. delegate and adDelegate are not owned: the publisher
// delegate is a plain pointer that the controller clears on every ad it
// lets go; the adDelegate is a weak reference, so an ad that outlives its
// controller (a tracking pixel still loading keeps it alive) reports to
// nobody. The ad owns its running downloads; when it goes away they are
// cancelled and nothing more is reported. Main thread only, except the
// parse of the reply, which touches no field.
class TavoAd : public std::enable_shared_from_this<TavoAd> {
public:
    enum class State : std::int32_t {
        New = 0,
        LoadingBrowserIcons = 1,
        BrowserIconsReady = 2,
        RequestSent = 3,
        LoadingImages = 4,   // the classic ad's image and action icon
        BuildingFlexAd = 5,
        Ready = 6,
        Failed = 7,
        ReportingClick = 8,
    };

    // Kinds of creative.
    enum Medium : std::int32_t {
        mediumTextAndImage = 0,
        mediumBannerImage = 1,
        mediumSearch = 2,
    };

    // Spinner styles of the click animation.
    enum SpinnerStyle : std::int32_t {
        spinnerStyleWhite = 1,
        spinnerStyleGray = 2,
    };

    // Request parameters in the order they were first set; a key set again
    // keeps its place and takes the new value.
    using Parameters = QList<QPair<QString, QString>>;

    // format 0 asks for a banner, anything else for a full-screen ad.
    static std::shared_ptr<TavoAd> create(std::int32_t format = 0);
    ~TavoAd();
    TavoAd(const TavoAd&) = delete;
    TavoAd& operator=(const TavoAd&) = delete;

    TavoDelegate* delegate() const { return m_delegate; }
    void setDelegate(TavoDelegate* delegate) { m_delegate = delegate; }
    std::shared_ptr<TavoAdDelegate> adDelegate() const { return m_adDelegate.lock(); }
    void setAdDelegate(const std::weak_ptr<TavoAdDelegate>& adDelegate) { m_adDelegate = adDelegate; }

    // The icons of the embedded browser's toolbar, prefetched into the image
    // cache before the ad request goes out.
    static const QStringList& browserIcons();

    // Starts the request; does nothing unless the state is New.
    void request();

    // The request parameters. Raises an Exception when the delegate is
    // missing or gives no publisher identifier.
    Parameters buildParams();
    // Location and demographics, part of buildParams().
    Parameters userDemographicInfo();
    // "key=value" pairs joined by "&" in the parameters' order, each key and
    // value escaped with escapedQueryText().
    static QString queryStringFromDictionary(const Parameters& parameters);
    // Text made safe for a query: characters that may not stand in a URL
    // (space, quote, "%", "<", ">", "#", control characters...) become "%"
    // and two upper-case hexadecimal digits; letters, digits, "-._~" and the
    // reserved characters "!$&'()*+,/:;=?@[]" (square brackets included)
    // stay as they are. Text beyond ASCII is sent as the percent-escaped
    // bytes of its UTF-8 form.
    static QString escapedQueryText(const QString& text);

    // The ad's image URL for a "204" path: the path (with any query) on the
    // static-content host. Whatever the path holds, the host stays that of
    // the static-content host.
    static QString staticContentURLForPath(const QString& path);

    // Reports a click to the click URL: a GET without data, a POST of the
    // data's JSON text with data (a JSON object, such as {"interactions":
    // [...]}). The answer reaches the adDelegate as clickDidSucceed() or
    // clickDidFail(); the ad is in state ReportingClick meanwhile.
    void click() { clickWithData(std::nullopt); }
    void clickWithData(const std::optional<JSONValue>& data);

    // Fires the accounting and tracking pixels, on the first call only. A
    // pixel still loading keeps the ad alive; its reply is thrown away.
    void loadAccountingPixel();
    // Pixel downloads not finished yet.
    std::size_t pixelDownloadCount() const { return m_pixelDownloads.size(); }

    State state() const { return m_state; }
    // Ready (6) or reporting a click (8).
    bool readyForDisplay() const { return m_state == State::Ready || m_state == State::ReportingClick; }
    std::int32_t format() const { return m_format; }
    std::int32_t medium() const { return m_medium; }
    // The downloads of the request chain and of the ad's images now running.
    std::size_t activeDownloadCount() const { return m_activeDownloads.size(); }

    // The delegate's colours or the defaults.
    Color backgroundColor() const;
    Color textColor() const;
    std::int32_t spinnerStyle() const;

    const std::optional<QString>& text() const { return m_text; }
    const std::optional<QString>& action() const { return m_action; }
    const std::optional<QString>& actionImageName() const { return m_actionImageName; }
    const std::optional<QString>& userString() const { return m_userString; }
    const std::optional<QString>& jsonpUrl() const { return m_jsonpUrl; }
    const std::optional<QString>& suggestionUrl() const { return m_suggestionUrl; }
    const std::optional<QString>& searchPlaceholder() const { return m_searchPlaceholder; }
    const std::optional<QString>& searchHelpURL() const { return m_searchHelpURL; }
    const std::optional<QString>& accountingPixelUrl() const { return m_accountingPixelUrl; }
    const std::optional<QString>& trackingPixelUrl() const { return m_trackingPixelUrl; }
    const Image& userImage() const { return m_userImage; }
    const Image& actionImage() const { return m_actionImage; }

    // "<TavoAd 0x...: 'text', 'action', userImage, actionImage, downloads>"
    QString description() const;

private:
    explicit TavoAd(std::int32_t format);

    // Request chain.
    void loadBrowserIcons();
    void browserIconsDidFinishLoading();
    void requestAdFromServer();
    QString adServerEndpoint() const;

    // Downloads.
    void addDownload(const QString& url, const std::optional<QString>& identifier,
                     const std::optional<QByteArray>& body);
    void downloadDidSucceed(TavoURLDownload& download);
    void downloadDidFail(TavoURLDownload& download);
    void browserIconDidLoad(TavoURLDownload& download);
    void classicImageDidLoad(TavoURLDownload& download);
    std::shared_ptr<TavoURLDownload> takeDownload(TavoURLDownload& download);
    void startPixel(const QString& url, const QString& identifier);
    void pixelDownloadDidFinish(TavoURLDownload& download);

    // Reply.
    void loadAdWithData(const QByteArray& data);
    static void parseAdData(std::weak_ptr<TavoAd> ad, const QByteArray& data);
    void didFinishParsingAdData(const std::optional<JSONValue>& reply);
    void takeReplyFields(const JSONValue& reply);
    std::optional<QString> takeImageURL(const JSONValue& reply);
    void loadClassicAd(const QString& imageURL);
    void loadActionIcon();

    // Outcomes.
    void requestDidSucceed();
    void requestDidFail();
    void performClickWithData(const QByteArray& data);
    void clickDidSucceedWithResponse(const std::optional<JSONValue>& response);
    void clickDidFail();

    TavoDelegate* m_delegate = nullptr;
    std::weak_ptr<TavoAdDelegate> m_adDelegate;
    State m_state = State::New;
    std::set<std::shared_ptr<TavoURLDownload>> m_activeDownloads;
    // Set by a failure: from then on no download of the ad starts.
    bool m_downloadsReleased = false;
    std::set<std::shared_ptr<TavoURLDownload>> m_pixelDownloads;
    std::thread m_parseThread;

    std::int32_t m_format;
    std::int32_t m_medium = mediumTextAndImage;
    std::optional<QString> m_text;
    std::optional<QString> m_action;
    std::optional<QString> m_actionImageName;
    std::optional<QString> m_jsonpUrl;
    std::optional<QString> m_suggestionUrl;
    std::optional<QString> m_searchPlaceholder;
    std::optional<QString> m_searchHelpURL;
    bool m_accountingPixelLoaded = false;
    std::optional<QString> m_accountingPixelUrl;
    std::optional<QString> m_trackingPixelUrl;
    std::optional<QString> m_userString;
    Image m_userImage;
    Image m_actionImage;
};
