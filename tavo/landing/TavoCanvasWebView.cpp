/*
 * Runs the canvas's handshake with its shell page and its command channel, acting as its own web
 * view delegate. startLoadingCanvas fetches the shell uncached and shows a spinner. The first
 * finished load removes the spinner and asks the page about "tavo". handOverArguments then either
 * closes the canvas or calls cb() and clears m_initialLoad, after which loads and failures are
 * ignored. shouldStartLoad diverts every "tavo:" link to performCommand: a launch must first pass
 * takeUserPress, and a close runs the dismiss action. m_checkingShell stops a second finished load
 * from starting another check while an answer is pending.
 */
#include "TavoCanvasWebView.h"

#include "TavoQueryString.h"
#include "TavoScriptString.h"

#include "platform/core/Clock.h"
#include "platform/view/ActivityIndicatorView.h"
#include "platform/view/Application.h"
#include "tavo/service/TavoConfiguration.h"
#include "tavo/service/TavoLogCategories.h"

#include <QPointer>

namespace {
const QString tavoScheme = QStringLiteral("tavo");
const QString launchCommand = QStringLiteral("launch");
const QString closeCommand = QStringLiteral("closecanvas");
const QString urlParameter = QStringLiteral("url");
} // namespace

TavoCanvasWebView::TavoCanvasWebView(const QRectF& frame)
    : WebView(frame)
{
    setDelegate(this);
}

void TavoCanvasWebView::setCanvasUrl(const QUrl& url)
{
    // "#sdk" is appended to the text of the fully encoded URL, not set through QUrl's fragment
    // API.
    m_canvasUrl = QUrl(url.toString(QUrl::FullyEncoded) + QStringLiteral("#sdk"));
}

QUrl TavoCanvasWebView::shellURL()
{
    return QUrl(TavoConfiguration::staticContentURL() + shellPath);
}

void TavoCanvasWebView::startLoadingCanvas()
{
    // The cache is ignored, so a stored copy of the shell is never used. The request times out
    // after requestTimeout (600) seconds.
    loadRequest(shellURL(), CachePolicy::ReloadIgnoringCacheData, requestTimeout);
    auto spinner = std::make_unique<ActivityIndicatorView>(ActivityIndicatorView::Style::Gray);
    const QSizeF size = ActivityIndicatorView::sizeForStyle(ActivityIndicatorView::Style::Gray);
    // Centred in the canvas: 320 x 295 bounds and a 20 x 20 spinner would give a frame at (150,
    // 137.5).
    spinner->setFrame(QRectF((bounds().width() - size.width()) / 2, (bounds().height() - size.height()) / 2,
                             size.width(), size.height()));
    // The tag is how didFinishLoad finds the spinner again.
    spinner->setTag(spinnerTag);
    spinner->startAnimating();
    addSubview(std::move(spinner));
}

void TavoCanvasWebView::webviewIsFromTavo(std::function<void(bool)> result)
{
    evaluateJavaScript(QStringLiteral("typeof(tavo)"), [result = std::move(result)](const QString& type) {
        result(type != QLatin1String("undefined"));
    });
}

QHash<QString, QString> TavoCanvasWebView::dictionaryWithQueryString(const QString& query)
{
    return TavoQueryString::dictionaryWithQueryString(query);
}

QString TavoCanvasWebView::callbackScript(const QUrl& canvasUrl, const QString& canvasTitle)
{
    // Both values go in as script string literals, with the URL in its fully encoded form.
    return QStringLiteral("cb(%1, %2)")
        .arg(TavoScriptString::literal(canvasUrl.toString(QUrl::FullyEncoded)), TavoScriptString::literal(canvasTitle));
}

void TavoCanvasWebView::didFinishLoad(WebView&)
{
    // Only loads before the handover start a check, and only one check runs at a time.
    if (!m_initialLoad || m_checkingShell)
        return;
    m_checkingShell = true;
    // The test against this keeps the canvas from removing itself if its own tag matches.
    if (View* spinner = viewWithTag(spinnerTag); spinner && spinner != this)
        (void)spinner->removeFromSuperview();
    webviewIsFromTavo([this](bool isShell) { handOverArguments(isShell); });
}

void TavoCanvasWebView::handOverArguments(bool isShell)
{
    m_checkingShell = false;
    // The answer may arrive after the handover already happened; it is then ignored.
    if (!m_initialLoad)
        return;
    if (!isShell) {
        qCInfo(lcTavoLanding).noquote() << QStringLiteral("The canvas page is not the canvas shell; the canvas closes.");
        dismiss();
        return;
    }
    evaluateJavaScript(callbackScript(m_canvasUrl, m_canvasTitle), {});
    // m_initialLoad is cleared only after cb() is sent, so any later finished or failed load skips
    // the shell checks.
    m_initialLoad = false;
}

void TavoCanvasWebView::didFailLoad(WebView&, const Error&)
{
    // Once the shell has its arguments, the page is the ad's own business.
    if (m_initialLoad)
        dismiss();
}

bool TavoCanvasWebView::shouldStartLoad(WebView&, const QUrl& url, NavigationType type, bool)
{
    // Every link with another scheme loads, whatever its frame.
    if (url.scheme() != tavoScheme)
        return true;
    performCommand(url, type);
    // Command links never load: performCommand runs them instead.
    return false;
}

void TavoCanvasWebView::performCommand(const QUrl& url, NavigationType type)
{
    const QString command = url.host();
    // The query is passed still percent-encoded; TavoQueryString decodes it.
    const QHash<QString, QString> parameters = dictionaryWithQueryString(url.query(QUrl::FullyEncoded));
    if (command == launchCommand) {
        if (!takeUserPress(type)) {
            qCInfo(lcTavoLanding).noquote() << QStringLiteral("A canvas launch without a press is refused.");
            return;
        }
        const auto target = parameters.constFind(urlParameter);
        if (target != parameters.cend()) {
            // In StrictMode a malformed value gives an invalid URL, which is not opened. A missing
            // url parameter opens nothing. A command other than launch or close falls through both
            // branches.
            const QUrl launched(*target, QUrl::StrictMode);
            if (launched.isValid() && !launched.isEmpty())
                Application::sharedApplication().openURL(launched);
        }
    } else if (command == closeCommand) {
        dismiss();
    }
}

bool TavoCanvasWebView::takeUserPress(NavigationType type)
{
    const std::optional<double> press = lastUserPressTime();
    // The navigation must be a link click, a press must have been recorded, and the press count
    // must have moved on since the last launch.
    if (type != NavigationType::LinkClicked || !press || userPressCount() == m_pressesUsed)
        return false;
    // A press at 10.0 s allows a launch until 11.0 s. At 11.2 s the difference is 1.2, which is
    // over userPressWindow, so the launch is refused.
    if (Clock::current().now() - *press > userPressWindow)
        return false;
    // Storing the count makes a second launch from the same press fail the equality test.
    m_pressesUsed = userPressCount();
    return true;
}

void TavoCanvasWebView::dismiss()
{
    // The dismiss action may end the takeover; this view outlives the call
    // (its controller owns it), but keep to a copy of the action.
    const std::function<void()> dismissSelector = m_dismissSelector;
    if (dismissSelector)
        dismissSelector();
}
