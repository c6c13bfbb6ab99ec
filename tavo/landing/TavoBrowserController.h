#pragma once

#include "TavoModalViewController.h"

#include "platform/core/ClockTask.h"
#include "platform/graphics/Image.h"
#include "platform/view/ActionSheet.h"
#include "platform/view/ActionSheetDelegate.h"
#include "platform/view/ActivityIndicatorView.h"
#include "platform/view/ImageView.h"
#include "platform/view/NavigationBar.h"
#include "platform/view/Toolbar.h"
#include "platform/view/Window.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewDelegate.h"
#include "tavo/service/TavoITunesURLCleanerDelegate.h"

#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <map>
#include <memory>
#include <optional>

class BarButtonItem;
class NavigationItem;
class TavoITunesURLCleaner;

// The embedded browser a "url" click opens: a web page between a top bar
// (Done, and the page's title or a spinner while it loads) and a bottom
// toolbar (back, forward, reload or stop, and an action button offering
// "Launch Safari" and "Email link"). It takes over the screen with the
// expanding backdrop.
//
// Every navigation the page starts is routed (routeForURL): file URLs are
// refused, about: loads, other schemes and links to a map service or a
// video site go to the desktop (Application::openURL), store links are
// resolved by a TavoITunesURLCleaner and the result opened on the desktop,
// and everything else loads in the page. A link handed over does not load
// in the page as well: the page stays where it was, and a store link's
// redirects do not reach the desktop once more. Only the page's own
// (main-frame) navigations are handed over; a frame inside the page never
// opens anything outside.
//
// A load that fails shows an alert ("Whoops") with a message chosen by the
// error code; a cancelled load shows none. All texts pass through the
// localizer. After Done the page is kept webViewReleaseDelay seconds (on the
// platform Clock), then released with its web process memory.
//
// Ownership: shared, made with std::make_shared; the ad controller keeps
// the last one it opened. The web view, bars and spinner live in the root
// view; the cleaner is owned. Main thread only.
class TavoBrowserController : public TavoModalViewController,
                              public WebViewDelegate,
                              public ActionSheetDelegate,
                              public TavoITunesURLCleanerDelegate {
public:
    static constexpr double barHeight = 44.0;
    static constexpr double webViewReleaseDelay = 10.0;
    static constexpr double spinnerSize = 20.0;

    // What happens to a navigation the page starts.
    enum class Route {
        Refuse,   // not loaded
        Load,     // loaded in the page
        HandOver, // handed to the desktop, not loaded
        Clean,    // resolved by the store-link cleaner, then handed over
    };
    static Route routeForURL(const QUrl& url);

    // The English message (a localizer key) for a load error's code;
    // nothing for a cancelled load.
    static std::optional<QString> errorMessageForCode(int code);

    // "mailto:?subject=TITLE&body=URL", both escaped with the UTF-8
    // encoding; "&", "=" and "+" in either are escaped as well, so that
    // neither value can end early or add a field of its own.
    static QUrl mailURL(const QString& title, const QUrl& pageURL);

    // The toolbar icons' names in the image cache, in the order back,
    // back_disable, forward, forward_disable.
    static const QStringList& browserIcons();

    TavoBrowserController();
    ~TavoBrowserController() override;

    // Starts loading url (nothing when absent) in a new web view and takes
    // over the screen from adView. Where the web engine cannot start
    // (WebView::engineCanStart) the page is handed to the desktop instead.
    void presentBrowserFromView(View& adView, const std::optional<QUrl>& url, TavoDelegate* delegate);

    WebView* webView() const { return m_webView.data(); }
    Toolbar* bottomToolbar() const { return m_bottomToolbar.data(); }
    NavigationBar* topToolbar() const { return m_topToolbar.data(); }
    const std::shared_ptr<NavigationItem>& topNavItem() const { return m_topNavItem; }
    ActivityIndicatorView* spinner() const { return m_spinner.data(); }
    TavoITunesURLCleaner* cleaner() const { return m_cleaner.get(); }
    // The action sheet of the action button, while it is shown.
    ActionSheet* actionSheet() const { return m_actionSheet.data(); }

    void refreshBottomToolbar();
    void refreshTopToolbar();
    // The action button: offers "Launch Safari" and "Email link".
    void systemAction();
    // Hands the current page to the desktop's browser.
    void launchSafari();
    // Hands a mail link with the page's title and address to the desktop.
    void mail();
    // Done: the screen goes back; the web view is released later.
    void dismissModal();

    // WebViewDelegate.
    bool shouldStartLoad(WebView& webView, const QUrl& url, NavigationType type, bool isMainFrame) override;
    void didStartLoad(WebView& webView) override;
    void didFinishLoad(WebView& webView) override;
    void didFailLoad(WebView& webView, const Error& error) override;

    // ActionSheetDelegate: 0 "Launch Safari", 1 "Email link", else nothing.
    void actionSheet(ActionSheet& actionSheet, int clickedButtonAtIndex) override;

    // TavoITunesURLCleanerDelegate: opens the store address on the desktop.
    void cleaner(TavoITunesURLCleaner& cleaner, const QUrl& didGenerateURL) override;

protected:
    void loadViewWithBounds(const QRectF& bounds) override;

private:
    std::shared_ptr<BarButtonItem> barButtonItemWithImageName(const QString& imageName,
                                                              const QString& disabledImageName, bool isEnabled,
                                                              void (WebView::*action)());
    Image iconNamed(const QString& name);
    std::function<void(BarButtonItem&)> controllerAction(void (TavoBrowserController::*action)());
    void showTitle();
    void logFirstPaint();
    void releaseWebView();

    QPointer<WebView> m_webView;
    std::unique_ptr<WebView> m_webViewOutsideTree; // from its making until the page is built
    QPointer<Toolbar> m_bottomToolbar;
    QPointer<NavigationBar> m_topToolbar;
    std::shared_ptr<NavigationItem> m_topNavItem;
    QPointer<ActivityIndicatorView> m_spinner;
    std::shared_ptr<TavoITunesURLCleaner> m_cleaner;
    QPointer<ActionSheet> m_actionSheet;
    std::shared_ptr<BarButtonItem> m_flexibleSpace;
    std::map<QString, Image> m_icons; // read from the image cache once
    ClockTask m_webViewRelease;
    QMetaObject::Connection m_quitConnection;
    std::optional<double> m_presentedAt; // until the first page is painted
};
