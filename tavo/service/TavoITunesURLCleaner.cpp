/*
 * Resolves a store link in one of two ways. A link already on a store host is opened directly. Any
 * other link has its redirect chain walked one GET at a time, with automatic redirects turned off.
 * Each hop goes through load, whose reply signals reach connectionDidReceiveResponse or
 * connectionDidFinish. A redirect records the answering address and loads the next target through
 * willSendRequest, and any other answer ends in connectionDidFinishLoading. Failures and the
 * timeout end in connectionDidFail, and both endings go through report, which tears down the
 * connection and clears the delegate before calling it.
 */
#include "TavoITunesURLCleaner.h"

#include "platform/device/NetworkAccess.h"

#include "TavoITunesURLCleanerDelegate.h"
#include "TavoLedger.h"
#include "TavoStoreHosts.h"

#include "platform/view/Application.h"
#include "platform/core/RunLoop.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

namespace {

bool isRedirectStatus(int status)
{
    // Only these statuses count as redirects. 300 and 304 end the walk as a final answer even when
    // they carry a Location header.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isLoadable(const QUrl& url)
{
    // Anything else, such as a Location pointing to itms: or ftp:, makes load report failure
    // instead of sending a request.
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

// The store's own scheme, which the platform hands to the desktop only once
// it is told to.
const QString storeScheme = QStringLiteral("itms");

} // namespace

bool TavoITunesURLCleaner::isITunesURL(const QUrl& url)
{
    return TavoStoreHosts::current().isLinkHost(url.host()) || url.scheme() == storeScheme;
}

bool TavoITunesURLCleaner::iTunesURLMightHaveRedirects(const QUrl& url)
{
    return !TavoStoreHosts::current().isStoreHost(url.host());
}

QUrl TavoITunesURLCleaner::cleanITunesURLWithURL(const QUrl& url)
{
    // Set part by part rather than glued as text: a path without a leading
    // slash ("itms:app/x") would otherwise run into the host name.
    QUrl cleaned;
    cleaned.setScheme(QStringLiteral("http"));
    cleaned.setHost(TavoStoreHosts::current().mainHost());
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    cleaned.setPath(path, QUrl::TolerantMode);
    if (url.hasQuery())
        cleaned.setQuery(url.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    return cleaned;
}

std::shared_ptr<TavoITunesURLCleaner> TavoITunesURLCleaner::create(const QUrl& url,
                                                                   TavoITunesURLCleanerDelegate* delegate)
{
    // Store links reach the desktop only through a cleaner, so this is where
    // the platform learns the store's scheme.
    Application::sharedApplication().addURLSchemes({storeScheme});
    // Owned by a shared_ptr before start runs, because load and report rely on weak_from_this and
    // shared_from_this, which need an owning shared_ptr to exist.
    std::shared_ptr<TavoITunesURLCleaner> cleaner(new TavoITunesURLCleaner(url, delegate));
    cleaner->start();
    return cleaner;
}

TavoITunesURLCleaner::TavoITunesURLCleaner(const QUrl& url, TavoITunesURLCleanerDelegate* delegate)
    : m_userProvidedURL(url)
    , m_delegate(delegate)
{
}

TavoITunesURLCleaner::~TavoITunesURLCleaner()
{
    cancel();
}

void TavoITunesURLCleaner::start()
{
    // Store-host links need no fetch, and the delegate is never called for them.
    if (!iTunesURLMightHaveRedirects(m_userProvidedURL)) {
        Application::sharedApplication().openURL(cleanITunesURLWithURL(m_userProvidedURL));
        return;
    }
    m_following = true;
    m_redirectFreeITunesURL.reset();
    load(m_userProvidedURL);
}

void TavoITunesURLCleaner::load(const QUrl& url)
{
    QNetworkAccessManager* manager = NetworkAccess::mainThreadManager();
    if (!manager || !isLoadable(url)) {
        // Reported on a later turn, so that the creator holds the cleaner
        // by the time the report arrives.
        dropConnection();
        std::weak_ptr<TavoITunesURLCleaner> weakSelf = weak_from_this();
        // m_following is checked again because cancel may have run before this turn.
        RunLoop::performOnMainThread([weakSelf] {
            if (auto self = weakSelf.lock(); self && self->m_following)
                self->connectionDidFail();
        });
        return;
    }
    dropConnection();
    QNetworkRequest request(url);
    // With the manual policy each redirect arrives as a response, so the address that answered it
    // can be recorded.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Recorded before the request goes out, so the ledger lists every hop, including ones that
    // later fail.
    TavoLedger::record(QByteArrayLiteral("GET"), url, request.rawHeaderList(), std::nullopt);
    QNetworkReply* reply = manager->get(request);
    m_connection = reply;
    // A fresh context object per hop receives both connections. Resetting it in dropConnection
    // cuts the old reply's signals, so a late signal from a previous hop cannot reach the
    // handlers.
    m_connectionContext = std::make_unique<QObject>();
    std::weak_ptr<TavoITunesURLCleaner> weakSelf = weak_from_this();
    // The handlers hold only a weak reference, so a signal arriving after the cleaner is gone does
    // nothing.
    auto forward = [weakSelf](void (TavoITunesURLCleaner::*handler)()) {
        return [weakSelf, handler] {
            if (auto self = weakSelf.lock())
                (self.get()->*handler)();
        };
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, m_connectionContext.get(),
                     forward(&TavoITunesURLCleaner::connectionDidReceiveResponse));
    QObject::connect(reply, &QNetworkReply::finished, m_connectionContext.get(),
                     forward(&TavoITunesURLCleaner::connectionDidFinish));

    // The timeout is per hop. The next load cancels it and schedules a fresh one, so a chain of
    // slow hops may run longer than timeoutInterval in total.
    m_timeoutTask = Clock::current().schedule(timeoutInterval, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->connectionDidFail();
    });
}

void TavoITunesURLCleaner::connectionDidReceiveResponse()
{
    const QVariant status = m_connection->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // metaDataChanged can fire before a status is known, so the decision waits for a later signal.
    if (!status.isValid())
        return;
    // The body is of no interest: the answer is decided by the headers.
    const QByteArray location = m_connection->rawHeader("Location");
    if (isRedirectStatus(status.toInt()) && !location.isEmpty()) {
        const QUrl answered = m_connection->url();
        m_redirectFreeITunesURL = answered;
        willSendRequest(answered.resolved(QUrl::fromEncoded(location.trimmed())));
        return;
    }
    // Any non-redirect status, including 404 or 500, ends the walk as a result built from the last
    // redirecting address.
    connectionDidFinishLoading();
}

void TavoITunesURLCleaner::connectionDidFinish()
{
    // Reached only when no response headers settled the fetch first.
    if (m_connection->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        // A status here means the headers did arrive, so the same decision is made. A finish
        // without any status is a network error.
        connectionDidReceiveResponse();
        return;
    }
    connectionDidFail();
}

void TavoITunesURLCleaner::willSendRequest(const QUrl& target)
{
    // The count rises before loading, so 20 redirects are followed and the 21st reports the
    // original link.
    if (++m_redirectCount > maximumRedirects) {
        connectionDidFail();
        return;
    }
    load(target);
}

void TavoITunesURLCleaner::connectionDidFinishLoading()
{
    // Without any redirect, the link itself is cleaned.
    report(cleanITunesURLWithURL(m_redirectFreeITunesURL.value_or(m_userProvidedURL)));
}

void TavoITunesURLCleaner::connectionDidFail()
{
    report(m_userProvidedURL);
}

void TavoITunesURLCleaner::report(const QUrl& url)
{
    // Keeps the cleaner alive through the delegate call, even if the delegate releases the last
    // shared_ptr to it.
    RunLoop::keepAliveUntilEndOfTurn(shared_from_this());
    dropConnection();
    m_following = false;
    // The delegate is cleared before the call, so a re-entrant cancel or a late signal cannot
    // deliver a second report.
    TavoITunesURLCleanerDelegate* delegate = m_delegate;
    m_delegate = nullptr;
    if (delegate)
        delegate->cleaner(*this, url);
}

void TavoITunesURLCleaner::cancel()
{
    dropConnection();
    m_following = false;
    m_delegate = nullptr;
}

void TavoITunesURLCleaner::dropConnection()
{
    m_timeoutTask.cancel();
    m_connectionContext.reset();
    // QPointer is null if the reply is already deleted. deleteLater is used because dropConnection
    // is often reached from inside the reply's own signal handlers.
    if (QNetworkReply* reply = m_connection.data()) {
        m_connection = nullptr;
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
}
