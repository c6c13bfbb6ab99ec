#pragma once

#include "TavoAdReply.h"

#include "tavo/flex/TavoFlexAdDelegate.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include "json/JSONValue.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>

class TavoAdDelegate;
class TavoDelegate;
class TavoFlexAd;
class TavoURLDownload;

// One advertisement, from the request until it is shown, clicked and
// dropped.
//
// Request: request() refreshes the localized strings (without waiting),
// fetches the embedded browser's icons that the image cache lacks, then
// sends the ad request that TavoAdRequest describes. Reply: the body is
// parsed as a JSON object on Qt's thread pool and handed back to the main
// thread, where it becomes the ad's TavoAdReply; a classic ad then
// downloads its image and action icon, a rich ad (a reply with "markup")
// builds its TavoFlexAd and waits for it as its delegate. The outcome goes to the adDelegate:
// adDidLoad() or adDidFailToLoad(), once. Clicks are reported to the
// reply's click URL.
//
// Every download of the ad has a completion handler of its own and leaves
// the set of running downloads whatever its outcome.
//
// Ownership: ads are shared (create()); the controller owns the ads it
// shows or loads. delegate and adDelegate are not owned: the publisher
// delegate is a plain pointer that the controller clears on every ad it
// lets go; the adDelegate is a weak reference, so an ad that outlives its
// controller reports to nobody. A tracking pixel still loading keeps the ad
// alive. Other downloads are owned by the ad: when it goes away they are
// cancelled and nothing more is reported. Main thread only, except the parse of the
// reply, which touches no field.
class TavoAd : public TavoFlexAdDelegate, public std::enable_shared_from_this<TavoAd> {
public:
    enum class State : std::int32_t {
        New = 0,
        LoadingBrowserIcons = 1,
        BrowserIconsReady = 2,
        RequestSent = 3,
        LoadingImages = 4, // the classic ad's image and action icon
        BuildingFlexAd = 5,
        Ready = 6,
        Failed = 7,
        ReportingClick = 8,
    };

    using Medium = TavoAdReply::Medium;
    static constexpr Medium mediumTextAndImage = TavoAdReply::mediumTextAndImage;
    static constexpr Medium mediumBannerImage = TavoAdReply::mediumBannerImage;
    static constexpr Medium mediumSearch = TavoAdReply::mediumSearch;

    // Spinner styles of the click animation.
    enum SpinnerStyle : std::int32_t {
        spinnerStyleWhite = 1,
        spinnerStyleGray = 2,
    };

    // format 0 asks for a banner, anything else for a full-screen ad.
    static std::shared_ptr<TavoAd> create(std::int32_t format = 0);
    ~TavoAd() override;
    TavoAd(const TavoAd&) = delete;
    TavoAd& operator=(const TavoAd&) = delete;

    TavoDelegate* delegate() const { return m_delegate; }
    void setDelegate(TavoDelegate* delegate) { m_delegate = delegate; }
    std::shared_ptr<TavoAdDelegate> adDelegate() const { return m_adDelegate.lock(); }
    void setAdDelegate(const std::weak_ptr<TavoAdDelegate>& adDelegate) { m_adDelegate = adDelegate; }

    // Starts the request; does nothing unless the state is New.
    void request();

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
    // The downloads of the request chain, of the ad's images and of its
    // click reports now running.
    std::size_t activeDownloadCount() const { return m_activeDownloads.size(); }

    // The delegate's colours or the defaults.
    Color backgroundColor() const;
    Color textColor() const;
    std::int32_t spinnerStyle() const;

    // The fields of the server's reply; empty until it has arrived.
    const TavoAdReply& reply() const { return m_reply; }
    std::int32_t medium() const { return m_reply.medium(); }
    const std::optional<QString>& text() const { return m_reply.text(); }
    const std::optional<QString>& action() const { return m_reply.action(); }
    const std::optional<QString>& userString() const { return m_reply.userString(); }
    const std::optional<QString>& suggestionUrl() const { return m_reply.suggestionUrl(); }
    const std::optional<QString>& searchPlaceholder() const { return m_reply.searchPlaceholder(); }
    const std::optional<QString>& searchHelpURL() const { return m_reply.searchHelpURL(); }
    const Image& userImage() const { return m_userImage; }
    const Image& actionImage() const { return m_actionImage; }
    // The rich ad built from the reply's markup; its container is the banner.
    const std::shared_ptr<TavoFlexAd>& flexAd() const { return m_flexAd; }

    // TavoFlexAdDelegate: the rich ad's outcome is the ad's.
    void flexAdDidLoad(TavoFlexAd& flexAd) override;
    void flexAd(TavoFlexAd& flexAd, const Error& didFailLoadWithError) override;

    // "<TavoAd 0x...: 'text', 'action', userImage, actionImage, downloads>"
    QString description() const;

private:
    explicit TavoAd(std::int32_t format);

    // A completion handler of one download: success or failure.
    using Handler = void (TavoAd::*)(TavoURLDownload&);
    // Whether a download holds the ad until it has finished.
    enum class Hold { Weakly, Strongly };
    std::shared_ptr<TavoURLDownload> makeDownload(const QString& identifier, Handler succeeded, Handler failed,
                                                  Hold hold);
    // Starts a download kept among the active ones, owned by the ad.
    void addDownload(const QString& url, const QString& identifier, const std::optional<QByteArray>& body,
                     Handler succeeded, Handler failed);
    void finishDownload(TavoURLDownload& download, Handler handler);

    // Request chain.
    void loadBrowserIcons();
    void browserIconDidLoad(TavoURLDownload& download);
    void browserIconsDidFinishLoading();
    void requestAdFromServer();
    void adRequestDidLoad(TavoURLDownload& download);
    void downloadDidFailTheAd(TavoURLDownload& download);

    // Reply.
    void loadAdWithData(const QByteArray& data);
    void didFinishParsingAdData(const std::optional<JSONValue>& reply);
    void loadClassicAd();
    void loadFlexAd();
    void loadActionIcon();
    void userImageDidLoad(TavoURLDownload& download);
    void actionIconDidLoad(TavoURLDownload& download);
    void classicImageDidArrive(const Image& image);

    // Outcomes.
    void requestDidSucceed();
    void requestDidFail();
    void clickReportDidLoad(TavoURLDownload& download);
    void clickReportDidFail(TavoURLDownload& download);
    void performClickWithData(const QByteArray& data);
    void clickDidSucceedWithResponse(const std::optional<JSONValue>& response);
    void clickDidFail();

    // Pixels.
    void startPixel(const QString& url, const QString& identifier);
    void pixelDidFinish(TavoURLDownload& download);

    TavoDelegate* m_delegate = nullptr;
    std::weak_ptr<TavoAdDelegate> m_adDelegate;
    State m_state = State::New;
    std::set<std::shared_ptr<TavoURLDownload>> m_activeDownloads;
    // Set by a failure: from then on no download of the ad starts.
    bool m_downloadsReleased = false;
    std::set<std::shared_ptr<TavoURLDownload>> m_pixelDownloads;

    std::int32_t m_format;
    TavoAdReply m_reply;
    bool m_accountingPixelLoaded = false;
    Image m_userImage;
    Image m_actionImage;
    std::shared_ptr<TavoFlexAd> m_flexAd;
};
