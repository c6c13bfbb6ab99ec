#pragma once

#include "platform/core/ClockTask.h"
#include "platform/view/View.h"
#include "WebViewDelegate.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QGraphicsProxyWidget;
class QWebEngineLoadingInfo;
class QWebEngineView;
class WebPage;

// A web page in the view tree: a QWebEngineView inside a
// QGraphicsProxyWidget that fills the view, so the page fades, moves and
// shows in snapshots with the view, and takes Qt's own mouse, wheel and
// keyboard events. The web engine starts when the first WebView is made.
//
// Safety: file URLs never load (navigations to them are refused before the
// delegate is asked), pages cannot read local files or reach remote URLs
// from local content, plugins are off and a page cannot open windows. Links
// to other applications (mailto:, tel:, a store's scheme) reach the
// delegate, which may hand them to Application::openURL, and never load:
// the engine hands nothing to the desktop itself.
//
// Load reports (see WebViewDelegate) are about the main frame. Main thread
// only.
class WebView : public View {
    Q_OBJECT

public:
    // How a request treats the HTTP cache.
    enum class CachePolicy {
        UseProtocolCachePolicy = 0,
        ReloadIgnoringCacheData = 4,
    };

    // The codes of load errors, as the platform reports them. Other
    // failures have the code Unknown.
    enum ErrorCode {
        Unknown = -1,
        Cancelled = -999,
        BadURL = -1000,
        TimedOut = -1001,
        UnsupportedURL = -1002,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        NotConnectedToInternet = -1009,
        FileDoesNotExist = -1100,
        DataLengthExceedsMaximum = -1103,
        SecureConnectionFailed = -1200,
        ServerCertificateHasBadDate = -1201,
        ServerCertificateUntrusted = -1202,
        ServerCertificateHasUnknownRoot = -1203,
        ServerCertificateNotYetValid = -1204,
    };
    static const QString errorDomain;

    explicit WebView(const QRectF& frame = {});
    ~WebView() override;

    // Whether the web engine can start in this process. As root it needs
    // its sandbox off (QTWEBENGINE_DISABLE_SANDBOX=1, or --no-sandbox in
    // QTWEBENGINE_CHROMIUM_FLAGS); otherwise it ends the whole process as
    // it starts, so callers check this before the first WebView.
    static bool engineCanStart();

    // Not owned.
    WebViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(WebViewDelegate* delegate) { m_delegate = delegate; }

    // Loads url in the page. With a time-out, a load that makes no progress
    // for that many seconds (on the platform Clock) stops and fails with
    // TimedOut.
    void loadRequest(const QUrl& url, CachePolicy cachePolicy = CachePolicy::UseProtocolCachePolicy,
                     std::optional<double> timeoutSeconds = std::nullopt);
    // The URL of the main frame's current request: the page shown, or the
    // one being loaded.
    QUrl requestURL() const { return m_requestURL; }
    // The page's title.
    QString title() const;

    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const { return m_loading; }
    void goBack();
    void goForward();
    void reload();
    void stopLoading();

    // Runs script in the page's main frame and hands the string form of its
    // value to result once the page answers: a string as it is, numbers and
    // booleans as script would write them, an array's elements joined with
    // commas, "[object Object]" for other objects, and "" when the script
    // gives no value (undefined or null). result is not called if the view
    // goes first.
    void evaluateJavaScript(const QString& script, std::function<void(const QString&)> result);

    // The engine's view; for reaching the page's own widget (focus, input).
    QWebEngineView* engineView() const { return m_engineView; }

    // Real presses that reached the page (a mouse button or a touch let go
    // over it, Return, Enter or Space pressed in it): how many so far, and
    // when the last one came, on the Clock (nothing before the first). Only
    // input through the scene counts: script in the page cannot make one.
    // For what a page may do only at a user's word.
    int userPressCount() const { return m_userPressCount; }
    std::optional<double> lastUserPressTime() const { return m_lastUserPressTime; }

protected:
    void layoutSubviews() override;
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;

private:
    bool decideNavigation(const QUrl& url, WebViewDelegate::NavigationType type, bool isMainFrame);
    // Notes the decision about a navigation and returns it.
    bool noteDecision(const QUrl& url, bool isMainFrame, bool accepted);
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void reportQueuedStart();
    void reportStart();
    void reportFinish();
    void reportFailure(const QWebEngineLoadingInfo& info);
    void armTimeout();
    void timeoutFired();
    void finishLoading();

    WebViewDelegate* m_delegate = nullptr;
    QGraphicsProxyWidget* m_proxy = nullptr; // a child item, deleted with the view
    QWebEngineView* m_engineView = nullptr;  // owned by the proxy
    WebPage* m_page = nullptr;               // owned by the engine view
    QUrl m_requestURL;
    // The engine announces a main-frame load and asks about it in either
    // order; the delegate hears of it only once it was allowed.
    QUrl m_startedURL;  // announced, not yet decided
    QUrl m_acceptedURL; // allowed, not yet announced
    QUrl m_refusedURL;  // refused: its announcement and end are not reported
    bool m_startQueued = false;
    bool m_loading = false;
    std::optional<double> m_timeoutSeconds;
    ClockTask m_timeout;
    bool m_timedOut = false;
    int m_userPressCount = 0;
    std::optional<double> m_lastUserPressTime;
};
