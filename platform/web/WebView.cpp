/*
 * A web engine view is wrapped in a graphics proxy so that it lives in the view tree. The engine's
 * load signals become delegate calls for start, finish or failure. Main-frame navigation decisions
 * are recorded in m_refusedURL, m_acceptedURL or m_startedURL. loadingChanged() matches the
 * engine's start and end signals against these, because the engine may announce a load before or
 * after asking permission. A per-load timeout is rearmed on each progress report; when it fires,
 * it stops the page and the failure reports TimedOut.
 */
#include "WebView.h"

#include "platform/core/Clock.h"
#include "WebLoadError.h"
#include "WebPage.h"

#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QPointer>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

#include <cmath>

#include <unistd.h>

const QString WebView::errorDomain = QStringLiteral("WebViewErrorDomain");

namespace {
// A number as script writes it: integers without a fraction, others in
// their shortest exact form.
QString scriptNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Example: 3.0 gives "3"; 1e21 is past the limit and goes to the shortest form, "1e+21".
    if (value == std::trunc(value) && std::abs(value) < 1e21)
        return QString::number(value, 'f', 0);
    // 0.1 gives "0.1" rather than a long fixed-precision expansion.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The string form of a script value as the engine hands it over.
QString scriptString(const QVariant& value)
{
    switch (value.typeId()) {
    // Script's undefined and null both become an empty string.
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return {};
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return scriptNumber(value.toDouble());
    // Lists join recursively with commas and no spaces, so [1, [2, true]] gives "1,2,true".
    case QMetaType::QVariantList: {
        QStringList elements;
        for (const QVariant& element : value.toList())
            elements.append(scriptString(element));
        return elements.join(QLatin1Char(','));
    }
    case QMetaType::QVariantMap:
        // Objects read as script's default object string, not their contents.
        return QStringLiteral("[object Object]");
    default:
        return value.toString();
    }
}

// Schemes the page shows itself; every other one belongs to another
// application.
bool isShownInPage(const QUrl& url)
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("about"),
                                        QStringLiteral("data"), QStringLiteral("blob")};
    return schemes.contains(url.scheme());
}

bool isHttpStatus(QWebEngineLoadingInfo::ErrorDomain domain)
{
    // Both domains mean the server replied with an HTTP error status.
    return domain == QWebEngineLoadingInfo::HttpErrorDomain || domain == QWebEngineLoadingInfo::HttpStatusCodeDomain;
}
}

bool WebView::engineCanStart()
{
    // A non-root user starts the engine with its sandbox. As root, it starts only if an
    // environment variable turns the sandbox off. "--no-sandbox" must be a whole space-separated
    // flag, so "--no-sandbox=1" does not count.
    if (geteuid() != 0)
        return true;
    if (qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") == QLatin1String("1"))
        return true;
    return qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' ')).contains(QLatin1String("--no-sandbox"));
}

WebView::WebView(const QRectF& frame)
    : View(frame)
{
    // The proxy owns the engine view once setWidget() takes it, and the page is the engine view's
    // child, so both go with the proxy.
    m_engineView = new QWebEngineView;
    m_page = new WebPage([this](const QUrl& url, WebViewDelegate::NavigationType type,
                                bool isMainFrame) { return decideNavigation(url, type, isMainFrame); },
                         m_engineView);
    m_engineView->setPage(m_page);
    m_proxy = new QGraphicsProxyWidget(this);
    m_proxy->setWidget(m_engineView);
    // The proxy covers the view's bounds; layoutSubviews() keeps it so.
    m_proxy->setGeometry(bounds());
    // Input on its way to the page passes sceneEventFilter() first.
    setFiltersChildEvents(true);

    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebView::loadingChanged);
    // Progress only pushes the deadline back while a timeout is pending. A load that keeps
    // reporting progress therefore never times out, and no timer restarts after finishLoading()
    // cancelled it.
    connect(m_page, &QWebEnginePage::loadProgress, this, [this] {
        if (m_timeout.isPending())
            armTimeout();
    });
    // Empty URLs are skipped, so m_requestURL keeps the last real address.
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (!url.isEmpty())
            m_requestURL = url;
    });
}

WebView::~WebView()
{
    // The page goes before the rest of the view, and tells it nothing more.
    m_page->disconnect(this);
    delete m_proxy;
}

void WebView::layoutSubviews()
{
    m_proxy->setGeometry(bounds());
}

bool WebView::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    // A mouse release, a touch end, or a Return, Enter or Space key press counts as one user
    // press.
    bool press = false;
    switch (event->type()) {
    case QEvent::GraphicsSceneMouseRelease:
    case QEvent::TouchEnd:
        press = true;
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        press = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        break;
    }
    default:
        break;
    }
    if (press) {
        ++m_userPressCount;
        m_lastUserPressTime = Clock::current().now();
    }
    // Counting never consumes the event: the base filter's answer decides whether it reaches the
    // page.
    return View::sceneEventFilter(watched, event);
}

void WebView::loadRequest(const QUrl& url, CachePolicy cachePolicy, std::optional<double> timeoutSeconds)
{
    // The timeout stays for later loads too, because armTimeout() reads it at each start; nullopt
    // turns timeouts off.
    m_timeoutSeconds = timeoutSeconds;
    QWebEngineHttpRequest request(url);
    // The engine's HTTP cache skips its stored copy for a request that asks
    // for no cache.
    if (cachePolicy == CachePolicy::ReloadIgnoringCacheData) {
        request.setHeader("Cache-Control", "no-cache");
        request.setHeader("Pragma", "no-cache");
    }
    m_page->load(request);
}

QString WebView::title() const
{
    return m_page->title();
}

bool WebView::canGoBack() const
{
    return m_page->history()->canGoBack();
}

bool WebView::canGoForward() const
{
    return m_page->history()->canGoForward();
}

void WebView::goBack()
{
    m_page->triggerAction(QWebEnginePage::Back);
}

void WebView::goForward()
{
    m_page->triggerAction(QWebEnginePage::Forward);
}

void WebView::reload()
{
    m_page->triggerAction(QWebEnginePage::Reload);
}

void WebView::stopLoading()
{
    m_page->triggerAction(QWebEnginePage::Stop);
}

void WebView::evaluateJavaScript(const QString& script, std::function<void(const QString&)> result)
{
    // The result arrives asynchronously. The QPointer drops it if the view was deleted meanwhile,
    // and an empty result function is skipped.
    QPointer<WebView> alive(this);
    m_page->runJavaScript(script, [alive, result = std::move(result)](const QVariant& value) {
        if (alive && result)
            result(scriptString(value));
    });
}

bool WebView::decideNavigation(const QUrl& url, WebViewDelegate::NavigationType type, bool isMainFrame)
{
    // file URLs are refused before the delegate is asked.
    if (url.scheme() == QLatin1String("file"))
        return noteDecision(url, isMainFrame, false);
    // With no delegate, every navigation is allowed, subject to the scheme check below.
    const bool allowed = !m_delegate || m_delegate->shouldStartLoad(*this, url, type, isMainFrame);
    // Other applications' links (mail, phone, a store) are the delegate's to
    // hand over: the engine would give them to the desktop unchecked.
    return noteDecision(url, isMainFrame, allowed && isShownInPage(url));
}

bool WebView::noteDecision(const QUrl& url, bool isMainFrame, bool accepted)
{
    // Only main-frame decisions feed the load bookkeeping; subframe answers pass straight through.
    if (!isMainFrame)
        return accepted;
    if (!accepted) {
        // Remembered so that the engine's start and end for this URL are swallowed; pending
        // records of the same URL are dropped.
        m_refusedURL = url;
        if (m_startedURL == url)
            m_startedURL.clear();
        if (m_acceptedURL == url)
            m_acceptedURL.clear();
        return false;
    }
    m_requestURL = url;
    if (m_refusedURL == url)
        m_refusedURL.clear();
    if (m_startedURL == url) {
        // The engine announced the load before asking: report it once the
        // engine's call has returned.
        m_startedURL.clear();
        m_startQueued = true;
        // Queued so that didStartLoad runs after the engine's call returns. A direct reportStart()
        // in between clears m_startQueued, and the queued call then does nothing.
        QMetaObject::invokeMethod(this, &WebView::reportQueuedStart, Qt::QueuedConnection);
    } else {
        // The start signal is still to come; loadingChanged() reports it when its URL matches.
        m_acceptedURL = url;
    }
    return true;
}

void WebView::loadingChanged(const QWebEngineLoadingInfo& info)
{
    const QUrl url = info.url();
    // Example: accepting a.com sets m_acceptedURL, so the engine's start for a.com clears it and
    // reports at once. A start arriving before its decision is parked in m_startedURL for
    // noteDecision().
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        if (url == m_refusedURL)
            return;
        if (url == m_acceptedURL) {
            m_acceptedURL.clear();
            reportStart();
        } else {
            m_startedURL = url;
        }
        return;
    }
    // A refused navigation neither starts nor ends for the delegate.
    if (url == m_refusedURL) {
        m_refusedURL.clear();
        return;
    }
    // An end without a reported start first gets didStartLoad, so on this path the delegate sees
    // start before finish or failure.
    if (!m_loading) {
        m_startedURL.clear();
        reportStart();
    }
    // The server answered: its error page (a 404 page) is what a browser
    // shows, so the load finished.
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus || isHttpStatus(info.errorDomain()))
        reportFinish();
    else
        reportFailure(info);
}

void WebView::reportQueuedStart()
{
    if (m_startQueued)
        reportStart();
}

void WebView::reportStart()
{
    m_startQueued = false;
    m_loading = true;
    m_timedOut = false;
    armTimeout();
    if (m_delegate)
        m_delegate->didStartLoad(*this);
}

void WebView::reportFinish()
{
    finishLoading();
    if (m_delegate)
        m_delegate->didFinishLoad(*this);
}

void WebView::reportFailure(const QWebEngineLoadingInfo& info)
{
    // A stop caused by the timeout reports TimedOut. Any other stop reports Cancelled. The check
    // order matters because timeoutFired() also produces a stopped status.
    Error error = WebLoadError::fromLoadingInfo(info);
    if (m_timedOut)
        error = Error(errorDomain, TimedOut);
    else if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus)
        error = Error(errorDomain, Cancelled);
    finishLoading();
    if (m_delegate)
        m_delegate->didFailLoad(*this, error);
}

void WebView::armTimeout()
{
    if (!m_timeoutSeconds)
        return;
    // Each call starts a full-length deadline again, so a 30-second timeout restarts from 30 on
    // every progress report.
    m_timeout = Clock::current().schedule(*m_timeoutSeconds, [this] { timeoutFired(); });
}

void WebView::timeoutFired()
{
    // Set before stopping, so the failure the stop produces reports TimedOut instead of Cancelled.
    m_timedOut = true;
    stopLoading();
}

void WebView::finishLoading()
{
    // Runs for both finish and failure; the next reportStart() sets this state up again.
    m_loading = false;
    m_timedOut = false;
    m_timeout.cancel();
}
