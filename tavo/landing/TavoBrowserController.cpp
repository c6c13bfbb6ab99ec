/*
 * Runs the in-ad browser. It builds a WebView, takes over the screen from the ad, lays a
 * navigation bar above the page and a toolbar below it, and keeps both in step with the page's
 * load reports. routeForURL sorts every navigation: it loads here, is refused, is opened by the
 * system, or goes first through the URL cleaner, whose result the system opens. From creation
 * until loadViewWithBounds the WebView is owned by m_webViewOutsideTree, and then by the view
 * tree. releaseWebView removes it from either place, and dismissModal schedules that release after
 * handing the screen back.
 */
#include "TavoBrowserController.h"

#include "tavo/ads/TavoDelegate.h"
#include "tavo/service/TavoConfiguration.h"
#include "tavo/service/TavoITunesURLCleaner.h"
#include "tavo/service/TavoImageCache.h"
#include "tavo/service/TavoLocalizer.h"
#include "tavo/service/TavoLogCategories.h"
#include "tavo/service/TavoPercentEscapes.h"

#include "platform/core/Clock.h"
#include "platform/view/ActionSheet.h"
#include "platform/view/ActivityIndicatorView.h"
#include "platform/view/AlertView.h"
#include "platform/view/Application.h"
#include "platform/view/BarButtonItem.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/NavigationItem.h"
#include "platform/view/Toolbar.h"
#include "platform/web/WebView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWebEngineView>
#include <QWidget>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace {
// Evaluated in the page both for the bar title and for the subject of the mail link.
const QString titleScript = QStringLiteral("document.title");

QString localized(const QString& key)
{
    return TavoLocalizer::sharedLocalizer().localizedStringForKey(key);
}

// A toolbar arrow drawn here, for an icon the image cache lacks: a
// triangle pointing back or forward, pale when disabled.
Image drawnIcon(const QString& name)
{
    // Example: back is a triangle with its tip at x 5, mid-height, and its base at x 19; forward
    // mirrors it. Names ending in _disable get alpha 0.35.
    constexpr int size = 24;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    if (name.startsWith(QLatin1String("back"))) {
        triangle.moveTo(5, size / 2.0);
        triangle.lineTo(19, 5);
        triangle.lineTo(19, 19);
    } else {
        triangle.moveTo(19, size / 2.0);
        triangle.lineTo(5, 5);
        triangle.lineTo(5, 19);
    }
    triangle.closeSubpath();
    QColor colour(Qt::white);
    if (name.endsWith(QLatin1String("_disable")))
        colour.setAlphaF(0.35);
    painter.fillPath(triangle, colour);
    return Image(image);
}

// Calls done once, at the next paint of a widget, then goes.
class PaintWatcher : public QObject {
public:
    // Parented to the widget, so it goes with the widget if no paint ever comes.
    PaintWatcher(QWidget* widget, std::function<void()> done)
        : QObject(widget)
        , m_done(std::move(done))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_done) {
            watched->removeEventFilter(this);
            // The callback is taken out before it runs, so it can run only once. The watcher is
            // deleted later because it is still inside its own handler. Returning false lets the
            // paint reach the widget.
            std::exchange(m_done, {})();
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_done;
};

// A value of a mailto link: UTF-8 escapes, and the characters that would
// end the value or start another field escaped as well.
QString mailValue(const QString& text)
{
    QString escaped = TavoPercentEscapes::addingPercentEscapesUTF8(text);
    escaped.replace(QLatin1Char('&'), QLatin1String("%26"));
    escaped.replace(QLatin1Char('='), QLatin1String("%3D"));
    escaped.replace(QLatin1Char('+'), QLatin1String("%2B"));
    return escaped;
}
} // namespace

// ---- Rules ----

TavoBrowserController::Route TavoBrowserController::routeForURL(const QUrl& url)
{
    // Checked in order: file, about, other non-web schemes, map host prefixes, then video paths,
    // then addresses to clean. The first match decides, and any other web address loads here.
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("file"))
        return Route::Refuse;
    if (scheme == QLatin1String("about"))
        return Route::Load;
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return Route::HandOver;
    const QString host = url.host();
    for (const QString& prefix : TavoConfiguration::mapHostPrefixes()) {
        if (host.startsWith(prefix))
            return Route::HandOver;
    }
    const QString path = url.path();
    // Example: a video host with path /watch or /v/abc is handed over, while the same host's home
    // page loads here.
    if (TavoConfiguration::videoHosts().contains(host)
        && (path.startsWith(QLatin1String("/watch")) || path.startsWith(QLatin1String("/v/"))))
        return Route::HandOver;
    if (TavoITunesURLCleaner::isITunesURL(url))
        return Route::Clean;
    return Route::Load;
}

std::optional<QString> TavoBrowserController::errorMessageForCode(int code)
{
    switch (code) {
    // No message means the caller shows no alert for this code.
    case -999:
        return std::nullopt;
    case -1000:
    case -1002:
        return QStringLiteral("That page is not supported.");
    case -1001:
    case -1004:
    case -1005:
    case -1008:
    case -1009:
    case -2000:
        return QStringLiteral("Couldn't connect to that page.");
    case -1100:
    case -1101:
        return QStringLiteral("That file can't be displayed.");
    case -1103:
        return QStringLiteral("That page is too large to load.");
    default:
        break;
    }
    // Examples: -3002 gives the file message, -1202 the security message, and -1500 the generic
    // one.
    if (code >= -3005 && code <= -3000)
        return QStringLiteral("That file can't be displayed.");
    if (code >= -1204 && code <= -1200)
        return QStringLiteral("That page is not secure.");
    return QStringLiteral("That page could not be loaded.");
}

QUrl TavoBrowserController::mailURL(const QString& title, const QUrl& pageURL)
{
    // The page address is taken in its encoded form and escaped again for the body. StrictMode
    // makes QUrl mark invalid characters instead of repairing them, so both values must already be
    // fully escaped.
    const QString page = QString::fromUtf8(pageURL.toEncoded());
    return QUrl(QStringLiteral("mailto:?subject=%1&body=%2").arg(mailValue(title), mailValue(page)),
                QUrl::StrictMode);
}

const QStringList& TavoBrowserController::browserIcons()
{
    // Names as the image cache knows them, each enabled icon followed by its disabled one.
    static const QStringList names{QStringLiteral("back"), QStringLiteral("back_disable"), QStringLiteral("forward"),
                                   QStringLiteral("forward_disable")};
    return names;
}

// ---- Life ----

TavoBrowserController::TavoBrowserController()
{
    // A takeover under way may keep its controller alive past the event
    // loop; the page must still go before the web engine's profile does.
    if (QCoreApplication* application = QCoreApplication::instance())
        m_quitConnection = QObject::connect(application, &QCoreApplication::aboutToQuit, [this] { releaseWebView(); });
}

TavoBrowserController::~TavoBrowserController()
{
    // Disconnects first so the quit signal cannot reach this object. The cleaner, the sheet and
    // the page are cut off so none of them reports back here.
    QObject::disconnect(m_quitConnection);
    if (m_cleaner)
        m_cleaner->cancel();
    if (m_actionSheet)
        m_actionSheet->setDelegate(nullptr);
    if (m_webView)
        m_webView->setDelegate(nullptr);
}

void TavoBrowserController::presentBrowserFromView(View& adView, const std::optional<QUrl>& url,
                                                   TavoDelegate* delegate)
{
    // Without the engine, any address goes to the system and no screen is taken over.
    if (!WebView::engineCanStart()) {
        qCWarning(lcTavoLanding).noquote()
            << QStringLiteral("The web engine cannot start as root with its sandbox on; the page is handed to the system.");
        if (url)
            Application::sharedApplication().openURL(*url);
        return;
    }
    // Any earlier page goes first, along with a pending delayed release, so each presentation
    // starts on a new WebView.
    releaseWebView();
    auto webView = std::make_unique<WebView>();
    webView->setDelegate(this);
    webView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_webView = webView.get();
    // Owned here until loadViewWithBounds moves it into the tree; m_webView is the non-owning
    // pointer used in both phases.
    m_webViewOutsideTree = std::move(webView);
    // Start time for the first-paint log; cleared once that log is set up.
    m_presentedAt = Clock::current().now();
    if (url)
        m_webView->loadRequest(*url);
    // Loading starts before the screen change, so the page may report before the bars exist; the
    // refresh methods return early until they do.
    commandeerScreenFromAdView(adView, Transition::ExpandBackground, delegate);
}

void TavoBrowserController::loadViewWithBounds(const QRectF& bounds)
{
    const double width = bounds.width();
    const double height = bounds.height();
    // The page fills the space between the two bars, each barHeight tall.
    if (m_webView)
        m_webView->setFrame(QRectF(0, barHeight, width, height - 2 * barHeight));

    // Each call removes the old bars, so repeated layouts replace them instead of stacking new
    // ones on top.
    if (m_bottomToolbar)
        (void)m_bottomToolbar->removeFromSuperview();
    auto bottom = std::make_unique<Toolbar>(QRectF(0, height - barHeight, width, barHeight));
    bottom->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin | View::FlexibleBottomMargin);
    if (m_topToolbar)
        (void)m_topToolbar->removeFromSuperview();
    auto top = std::make_unique<NavigationBar>(QRectF(0, 0, width, barHeight));
    top->setAutoresizingMask(View::FlexibleWidth);

    // The publisher's style and tint, when given, apply to both bars alike.
    if (TavoDelegate* publisher = delegate()) {
        if (const std::optional<std::int32_t> style = publisher->embeddedWebViewBarStyle()) {
            bottom->setBarStyle(BarView::barStyleFromCode(*style));
            top->setBarStyle(BarView::barStyleFromCode(*style));
        }
        if (const std::optional<Color> tint = publisher->embeddedWebViewTintColor()) {
            bottom->setTintColor(*tint);
            top->setTintColor(*tint);
        }
    }
    m_topNavItem = std::make_shared<NavigationItem>(QString());
    top->setItems({m_topNavItem});

    View* root = view();
    m_bottomToolbar = root->addSubview(std::move(bottom));
    m_topToolbar = root->addSubview(std::move(top));
    // The page enters the tree only the first time; later calls find the owner empty and only
    // resize the page.
    if (m_webViewOutsideTree)
        root->addSubview(std::move(m_webViewOutsideTree));
    refreshBottomToolbar();
    refreshTopToolbar();
}

void TavoBrowserController::releaseWebView()
{
    // Cancels a pending delayed release so it does not run again later. This works whether the
    // page is still outside the tree or already inside it.
    m_webViewRelease.cancel();
    m_webViewOutsideTree.reset();
    if (!m_webView)
        return;
    m_webView->setDelegate(nullptr);
    (void)m_webView->removeFromSuperview();
    m_webView = nullptr;
}

// ---- Bars ----

Image TavoBrowserController::iconNamed(const QString& name)
{
    // Each icon is looked up once and then kept: from the image cache if it has one, otherwise
    // drawn here.
    auto found = m_icons.find(name);
    if (found == m_icons.end()) {
        const std::optional<QImage> cached = TavoImageCache::sharedCache().fetchBrowserIcon(name);
        found = m_icons.emplace(name, cached ? Image(*cached) : drawnIcon(name)).first;
    }
    return found->second;
}

std::shared_ptr<BarButtonItem> TavoBrowserController::barButtonItemWithImageName(const QString& imageName,
                                                                                 const QString& disabledImageName,
                                                                                 bool isEnabled,
                                                                                 void (WebView::*action)())
{
    // The button holds a guarded pointer to the page of this moment, so a tap after that page is
    // gone does nothing.
    auto item = BarButtonItem::itemWithImage(iconNamed(isEnabled ? imageName : disabledImageName),
                                             BarButtonItem::Style::Plain,
                                             [page = m_webView, action](BarButtonItem&) {
                                                 if (page)
                                                     (page.data()->*action)();
                                             });
    item->setEnabled(isEnabled);
    return item;
}

std::function<void(BarButtonItem&)> TavoBrowserController::controllerAction(void (TavoBrowserController::*action)())
{
    // The controller may be gone by the time a bar that outlived it is tapped.
    return [self = std::weak_ptr<TavoModalViewController>(weak_from_this()), action](BarButtonItem&) {
        if (const std::shared_ptr<TavoModalViewController> alive = self.lock())
            (static_cast<TavoBrowserController*>(alive.get())->*action)();
    };
}

void TavoBrowserController::refreshBottomToolbar()
{
    if (!m_bottomToolbar)
        return;
    // With no page, back and forward are disabled and the refresh item is shown.
    const bool canGoBack = m_webView && m_webView->canGoBack();
    const bool canGoForward = m_webView && m_webView->canGoForward();
    const bool loading = m_webView && m_webView->isLoading();
    // One flexible space fills all three gaps, spreading the four buttons evenly.
    if (!m_flexibleSpace)
        m_flexibleSpace = BarButtonItem::flexibleSpace();
    const auto pageAction = [page = m_webView](void (WebView::*action)()) {
        return [page, action](BarButtonItem&) {
            if (page)
                (page.data()->*action)();
        };
    };
    m_bottomToolbar->setItems({
        barButtonItemWithImageName(QStringLiteral("back"), QStringLiteral("back_disable"), canGoBack,
                                   &WebView::goBack),
        m_flexibleSpace,
        barButtonItemWithImageName(QStringLiteral("forward"), QStringLiteral("forward_disable"), canGoForward,
                                   &WebView::goForward),
        m_flexibleSpace,
        loading ? BarButtonItem::itemWithSystemItem(BarButtonItem::SystemItem::Stop, pageAction(&WebView::stopLoading))
                : BarButtonItem::itemWithSystemItem(BarButtonItem::SystemItem::Refresh, pageAction(&WebView::reload)),
        m_flexibleSpace,
        BarButtonItem::itemWithSystemItem(BarButtonItem::SystemItem::Action,
                                          controllerAction(&TavoBrowserController::systemAction)),
    });
}

void TavoBrowserController::refreshTopToolbar()
{
    if (!m_topToolbar || !m_topNavItem)
        return;
    // Done dismisses through a weak handle, so a tap after the controller is gone does nothing.
    m_topNavItem->setLeftBarButtonItem(BarButtonItem::itemWithSystemItem(
        BarButtonItem::SystemItem::Done, controllerAction(&TavoBrowserController::dismissModal)));
    // While loading, the title is blanked and one spinner is centred on the bar; repeated
    // refreshes keep that same spinner.
    if (m_webView && m_webView->isLoading()) {
        m_topNavItem->setTitle(QString());
        if (!m_spinner) {
            auto spinner = std::make_unique<ActivityIndicatorView>(ActivityIndicatorView::Style::White);
            const QRectF bar = m_topToolbar->bounds();
            spinner->setFrame(QRectF((bar.width() - spinnerSize) / 2, (bar.height() - spinnerSize) / 2, spinnerSize,
                                     spinnerSize));
            spinner->startAnimating();
            m_spinner = m_topToolbar->addSubview(std::move(spinner));
        }
        return;
    }
    if (m_spinner)
        (void)m_spinner->removeFromSuperview();
    // Cleared even when the spinner is already gone, so the next load makes a new one.
    m_spinner = nullptr;
    showTitle();
}

void TavoBrowserController::showTitle()
{
    if (!m_webView)
        return;
    // The page answers later; by then it may be loading again, or gone.
    m_webView->evaluateJavaScript(titleScript, [self = weak_from_this(), this](const QString& title) {
        // this is used only after self locks; the title is dropped if the page has begun another
        // load in the meantime.
        const std::shared_ptr<TavoModalViewController> alive = self.lock();
        if (alive && m_topNavItem && m_webView && !m_webView->isLoading())
            m_topNavItem->setTitle(title);
    });
}

// ---- Actions ----

void TavoBrowserController::systemAction()
{
    // One sheet at a time, and only once the bottom toolbar exists to show it from.
    if (!m_bottomToolbar || m_actionSheet)
        return;
    auto sheet = std::make_unique<ActionSheet>(std::nullopt, this, localized(QStringLiteral("Cancel")), std::nullopt,
                                               QStringList{localized(QStringLiteral("Launch Safari")),
                                                           localized(QStringLiteral("Email link"))});
    m_actionSheet = ActionSheet::showFromToolbar(std::move(sheet), *m_bottomToolbar);
}

void TavoBrowserController::actionSheet(ActionSheet&, int clickedButtonAtIndex)
{
    // 0 and 1 follow the order of the two button titles given above; any other index does nothing.
    if (clickedButtonAtIndex == 0)
        launchSafari();
    else if (clickedButtonAtIndex == 1)
        mail();
}

void TavoBrowserController::launchSafari()
{
    // Nothing opens while the page has no request address.
    if (m_webView && !m_webView->requestURL().isEmpty())
        Application::sharedApplication().openURL(m_webView->requestURL());
}

void TavoBrowserController::mail()
{
    if (!m_webView)
        return;
    const QUrl page = m_webView->requestURL();
    // The address is taken at the tap and the title when the page answers, so the link names the
    // page that was shown when tapped.
    m_webView->evaluateJavaScript(titleScript, [page](const QString& title) {
        Application::sharedApplication().openURL(mailURL(title, page));
    });
}

void TavoBrowserController::dismissModal()
{
    // The page goes some time after the screen is back, so that nothing it
    // still reports finds it half torn down.
    m_webViewRelease = Clock::current().schedule(webViewReleaseDelay, [this] { releaseWebView(); });
    relinquishScreen();
}

// ---- The page's reports ----

bool TavoBrowserController::shouldStartLoad(WebView&, const QUrl& url, NavigationType, bool isMainFrame)
{
    const Route route = routeForURL(url);
    // Refused addresses load in no frame at all; the other routes act only for the main frame.
    if (route == Route::Refuse)
        return false;
    // A frame inside the page loads what it loads, but opens nothing outside.
    if (!isMainFrame)
        return true;
    if (route == Route::Load)
        return true;
    if (route == Route::HandOver) {
        Application::sharedApplication().openURL(url);
    } else {
        // A new address to clean replaces a cleaner still at work, cancelling it so only the
        // newest reports.
        if (m_cleaner)
            m_cleaner->cancel();
        m_cleaner = TavoITunesURLCleaner::create(url, this);
    }
    // The desktop shows it; loading it here as well would follow its
    // redirects and hand each store address over once more.
    return false;
}

void TavoBrowserController::didStartLoad(WebView&)
{
    refreshBottomToolbar();
    refreshTopToolbar();
}

void TavoBrowserController::didFinishLoad(WebView&)
{
    refreshBottomToolbar();
    refreshTopToolbar();
    logFirstPaint();
}

void TavoBrowserController::logFirstPaint()
{
    // Once per browser: how long the first page took to reach the screen.
    const std::optional<double> presentedAt = std::exchange(m_presentedAt, std::nullopt);
    // The watcher goes on the engine view's focus proxy; without it nothing is logged.
    QWidget* page = m_webView && m_webView->engineView() ? m_webView->engineView()->focusProxy() : nullptr;
    if (!presentedAt || !page)
        return;
    new PaintWatcher(page, [presentedAt] {
        qCInfo(lcTavoLanding).noquote() << QStringLiteral("The landing page is painted %1 s after the browser opened.")
                                               .arg(Clock::current().now() - *presentedAt, 0, 'f', 3);
    });
}

void TavoBrowserController::didFailLoad(WebView&, const Error& error)
{
    // The bars refresh even for a code with no message, so the spinner still stops.
    refreshBottomToolbar();
    refreshTopToolbar();
    const std::optional<QString> message = errorMessageForCode(error.code());
    if (!message)
        return;
    qCInfo(lcTavoLanding).noquote() << QStringLiteral("The page failed to load (%1).").arg(error.code());
    AlertView::show(std::make_unique<AlertView>(localized(QStringLiteral("Whoops")), localized(*message), nullptr,
                                                localized(QStringLiteral("Ok")), QStringList()));
}

void TavoBrowserController::cleaner(TavoITunesURLCleaner&, const QUrl& didGenerateURL)
{
    // The cleaned address goes to the system, not to this page.
    Application::sharedApplication().openURL(didGenerateURL);
    // The cleaner has reported; it goes at the end of this turn.
    m_cleaner.reset();
}
