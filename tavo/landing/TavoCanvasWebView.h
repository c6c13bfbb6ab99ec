#pragma once

#include "platform/web/WebView.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The canvas: a web view that loads the component's own shell page
// ("/static/iphone/canvas.html" on the static-content host), checks that it
// defines the script object "tavo", and hands it the ad's canvas URL (with
// "#sdk" appended) and title by calling cb(url, title); the shell page does
// the rest.
//
// The page talks back through "tavo:" links, which never load: the host is
// the command, the query its parameters (dictionaryWithQueryString).
//   tavo://launch?url=U   hands U to the desktop (Application::openURL), but
//                         only as the answer to a real press in the page (a
//                         link pressed, or the page's script reacting to the
//                         press): one launch per press, at most
//                         userPressWindow seconds after it;
//   tavo://closecanvas    closes the canvas (the dismiss action);
// other commands are refused and ignored. Every other link loads inside.
//
// The arguments of cb() are script string literals (TavoScriptString), so a
// title or URL cannot break out of the call. If the shell page fails to
// load or is not the shell (no "tavo" object), the canvas closes; once the
// shell has its arguments, later loads and failures change nothing.
//
// The canvas is its own web view delegate. Main thread only.
class TavoCanvasWebView : public WebView, private WebViewDelegate {
    Q_OBJECT

public:
    static inline const QString shellPath = QStringLiteral("/static/iphone/canvas.html");
    static constexpr double requestTimeout = 600.0;
    // The tag of the spinner shown while the shell page loads.
    static constexpr int spinnerTag = 1;
    // How long after a real press a launch link still counts as pressed.
    static constexpr double userPressWindow = 1.0;

    explicit TavoCanvasWebView(const QRectF& frame = {});

    // Called to close the canvas: by "tavo://closecanvas", and when the shell
    // page fails or is not the shell.
    void setDismissSelector(std::function<void()> dismiss) { m_dismissSelector = std::move(dismiss); }

    // The ad's canvas URL followed by the fragment "#sdk".
    const QUrl& canvasUrl() const { return m_canvasUrl; }
    void setCanvasUrl(const QUrl& url);
    const QString& canvasTitle() const { return m_canvasTitle; }
    void setCanvasTitle(const QString& title) { m_canvasTitle = title; }
    // Whether the shell page has not yet been loaded and handed its arguments.
    bool isInitialLoad() const { return m_initialLoad; }

    // The shell page's URL on the static-content host.
    static QUrl shellURL();
    // Loads the shell page, skipping every cache, and shows the spinner.
    void startLoadingCanvas();
    // Asks the page whether it defines "tavo" (any answer but "undefined"
    // counts as yes) and hands the answer to result.
    void webviewIsFromTavo(std::function<void(bool)> result);

    // See TavoQueryString.
    static QHash<QString, QString> dictionaryWithQueryString(const QString& query);
    // The script that hands the page its URL and title.
    static QString callbackScript(const QUrl& canvasUrl, const QString& canvasTitle);

private:
    // WebViewDelegate.
    bool shouldStartLoad(WebView& webView, const QUrl& url, NavigationType type, bool isMainFrame) override;
    void didFinishLoad(WebView& webView) override;
    void didFailLoad(WebView& webView, const Error& error) override;

    void handOverArguments(bool isShell);
    void performCommand(const QUrl& url, NavigationType type);
    // Whether a launch now answers a real press that has not launched yet.
    bool takeUserPress(NavigationType type);
    void dismiss();

    std::function<void()> m_dismissSelector;
    QUrl m_canvasUrl;
    QString m_canvasTitle;
    bool m_initialLoad = true;
    // The shell page has loaded and is being asked about "tavo".
    bool m_checkingShell = false;
    // The count of presses when the last launch ran, so that one press
    // launches once.
    int m_pressesUsed = 0;
};
