#pragma once

#include "platform/core/Clock.h"

#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkReply;
class QObject;
class TavoITunesURLCleanerDelegate;

// Turns a store link into one plain http address on the store's main host
// (TavoStoreHosts). A link on one of the four store hosts is cleaned and
// handed to the platform (Application::openURL) at once, and the delegate
// hears nothing. Any other link (the affiliate host, another host, no host)
// is fetched in the background without showing anything: every redirect is
// followed by hand, remembering the address that answered with the
// redirect, and when the chain ends the last such address (or, without any
// redirect, the link itself) is cleaned and reported. A fetch that fails (an
// unreachable host, a redirect to a scheme other than http or https, more
// than maximumRedirects redirects, no answer for timeoutInterval seconds)
// reports the link the cleaner was made with, unchanged. Exactly one report
// per cleaner, always on a later turn of the run loop than its creation.
//
// The fetch is a plain GET with none of the ad component's headers; bodies
// are never read. The delegate is not owned: the caller holds the cleaner
// until the report arrives or it goes away, and then cancels it. Main thread
// only.
class TavoITunesURLCleaner : public std::enable_shared_from_this<TavoITunesURLCleaner> {
public:
    static constexpr int maximumRedirects = 20;
    static constexpr double timeoutInterval = 60.0;

    // A link on a store or affiliate host, or with the scheme "itms".
    static bool isITunesURL(const QUrl& url);
    // Not on one of the four store hosts (another host, or none at all).
    static bool iTunesURLMightHaveRedirects(const QUrl& url);
    // "http://" MAIN-HOST PATH "?" QUERY; scheme, host, port, user and
    // fragment of url are dropped. A url without a query gives no "?"; a
    // path is always made to start with "/", so it can never extend the host.
    static QUrl cleanITunesURLWithURL(const QUrl& url);

    // Keeps both and starts at once.
    static std::shared_ptr<TavoITunesURLCleaner> create(const QUrl& url, TavoITunesURLCleanerDelegate* delegate);
    ~TavoITunesURLCleaner();
    TavoITunesURLCleaner(const TavoITunesURLCleaner&) = delete;
    TavoITunesURLCleaner& operator=(const TavoITunesURLCleaner&) = delete;

    // Stops following; nothing is reported afterwards.
    void cancel();

    const QUrl& userProvidedURL() const { return m_userProvidedURL; }
    // The last address that answered with a redirect; nothing before one.
    const std::optional<QUrl>& redirectFreeITunesURL() const { return m_redirectFreeITunesURL; }
    // The background fetch is running.
    bool isFollowing() const { return m_following; }

private:
    TavoITunesURLCleaner(const QUrl& url, TavoITunesURLCleanerDelegate* delegate);

    void start();
    void load(const QUrl& url);
    void connectionDidReceiveResponse();
    void connectionDidFinish();
    void willSendRequest(const QUrl& target);
    void connectionDidFinishLoading();
    void connectionDidFail();
    void report(const QUrl& url);
    void dropConnection();

    QUrl m_userProvidedURL;
    std::optional<QUrl> m_redirectFreeITunesURL;
    TavoITunesURLCleanerDelegate* m_delegate;
    bool m_following = false;
    int m_redirectCount = 0;

    QPointer<QNetworkReply> m_connection;
    std::unique_ptr<QObject> m_connectionContext; // its deletion disconnects from m_connection
    ClockTask m_timeoutTask;
};
