/*
 * The page's settings are fixed once, at construction. Each navigation request has its engine type
 * translated into the delegate's enum and is passed to the handler. The handler's boolean answer
 * is the engine's accept or refuse.
 */
#include "WebPage.h"

#include <QWebEngineSettings>

WebPage::WebPage(NavigationHandler handler, QObject* parent)
    : QWebEnginePage(parent)
    , m_handler(std::move(handler))
{
    // settings() gives this page's own settings, so these attributes apply to this page only.
    QWebEngineSettings* engineSettings = settings();
    engineSettings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    engineSettings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    engineSettings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    engineSettings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    engineSettings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    engineSettings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    // Nothing shows a page's icon; not asking for it spares a request.
    engineSettings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
}

WebViewDelegate::NavigationType WebPage::navigationType(QWebEnginePage::NavigationType type)
{
    using Type = WebViewDelegate::NavigationType;
    switch (type) {
    case NavigationTypeLinkClicked:
        return Type::LinkClicked;
    case NavigationTypeFormSubmitted:
        return Type::FormSubmitted;
    case NavigationTypeBackForward:
        return Type::BackForward;
    case NavigationTypeReload:
        return Type::Reload;
    // Typed URLs, redirects and the engine's other types all map to Other.
    default:
        return Type::Other;
    }
}

bool WebPage::acceptNavigationRequest(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame)
{
    // The engine calls this synchronously before a navigation proceeds; returning false stops it
    // before anything loads.
    return m_handler(url, navigationType(type), isMainFrame);
}
