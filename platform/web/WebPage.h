#pragma once

#include "WebViewDelegate.h"

#include <QWebEnginePage>

#include <functional>

// The page behind a WebView, set up for content from anywhere: no access to
// local files from its content, no plugins, no windows of its own, no page
// icons. It hands every navigation request, of the main frame and of
// subframes, to its handler for the decision.
class WebPage : public QWebEnginePage {
    Q_OBJECT

public:
    using NavigationHandler = std::function<bool(const QUrl& url, WebViewDelegate::NavigationType type, bool isMainFrame)>;

    WebPage(NavigationHandler handler, QObject* parent);

    static WebViewDelegate::NavigationType navigationType(QWebEnginePage::NavigationType type);

protected:
    bool acceptNavigationRequest(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) override;
    // A page's new window (window.open, a link to another target) is
    // refused: there is no second view to show it.
    QWebEnginePage* createWindow(WebWindowType type) override { return nullptr; }

private:
    NavigationHandler m_handler;
};
