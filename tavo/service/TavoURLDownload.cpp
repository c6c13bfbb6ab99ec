#include "TavoURLDownload.h"

#include "platform/device/NetworkAccess.h"

#include "TavoConfiguration.h"
#include "TavoLedger.h"
#include "TavoLocalizer.h"

#include "platform/device/Device.h"
#include "platform/core/RunLoop.h"

#include <QCoreApplication>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

namespace {

constexpr qint64 readBufferSize = 1024 * 1024;

bool isASCII(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

// An "@" anywhere in the authority counts, even with empty user info.
bool hasUserInfo(const QUrl& url)
{
    return !url.userInfo().isEmpty() || url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@'));
}

// Like the phone's URL parser: text with characters that may not stand in a
// URL (spaces, quotes, characters outside ASCII, a stray "%") forms no URL.
// Beyond it, a text longer than the limit and a URL with user info, whose
// host is not the one a reader sees first, are refused.
std::optional<QUrl> urlFromText(const QString& text)
{
    if (text.isEmpty() || text.size() > TavoURLDownload::maximumURLLength || !isASCII(text))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || hasUserInfo(url))
        return std::nullopt;
    return url;
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

} // namespace

std::shared_ptr<TavoURLDownload> TavoURLDownload::create()
{
    userAgent(); // class-wide value, fixed before the first download exists
    return std::shared_ptr<TavoURLDownload>(new TavoURLDownload);
}

TavoURLDownload::~TavoURLDownload()
{
    cancel();
}

const QString& TavoURLDownload::userAgent()
{
    static const QString agent = [] {
        const Device& device = Device::current();
        return userAgentFor(device.model(), device.systemName(), device.systemVersion(), device.machine(),
                            TavoLocalizer::sharedLocalizer().currentLocale());
    }();
    return agent;
}

QString TavoURLDownload::userAgentFor(const QString& model, const QString& systemName, const QString& systemVersion,
                                      const QString& machine, const std::optional<QString>& locale)
{
    QString version = systemVersion;
    version.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString localeText = locale.value_or(QLocale().name()).toLower();
    return QStringLiteral("Mozilla/5.0 (%1; U; CPU %2 %3 like Mac OS X; HW %4; %5) AppleWebKit/525.18.1 "
                          "(KHTML, like Gecko) (Tavo-iSDK-%6)")
        .arg(model, systemName, version, machine, localeText, TavoConfiguration::version);
}

void TavoURLDownload::loadContentsOfURLAtString(const QString& url, const std::optional<QByteArray>& postBody)
{
    // A new load replaces the running one before anything can be reported,
    // so the earlier connection never reports after this load's outcome.
    dropConnection();
    m_targetURL = url.trimmed();
    const std::optional<QUrl> formed = urlFromText(m_targetURL);
    if (!formed) {
        fail(errorBadURL);
        return;
    }
    startConnection(*formed, postBody);
}

void TavoURLDownload::startConnection(const QUrl& url, const std::optional<QByteArray>& postBody)
{
    QNetworkAccessManager* manager = NetworkAccess::mainThreadManager();
    const bool supported = (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
    if (!manager || !supported) {
        fail(errorNoConnection);
        return;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setRawHeader("USER-AGENT", userAgent().toUtf8());
    if (const std::optional<QString> deviceIdentifier = TavoConfiguration::deviceIdentifier())
        request.setRawHeader("X-TAVO-ISU", deviceIdentifier->toUtf8());

    const QByteArray method = postBody ? QByteArrayLiteral("POST") : QByteArrayLiteral("GET");
    TavoLedger::record(method, url, request.rawHeaderList(), postBody ? std::optional(postBody->size()) : std::nullopt);

    // A custom "POST" keeps Qt from adding a content type of its own.
    QNetworkReply* reply = postBody ? manager->sendCustomRequest(request, "POST", *postBody) : manager->get(request);
    reply->setReadBufferSize(readBufferSize);
    m_reply = reply;
    m_replyConnections = std::make_unique<QObject>();
    QObject* context = m_replyConnections.get();
    std::weak_ptr<TavoURLDownload> weakSelf = weak_from_this();
    auto forward = [weakSelf](void (TavoURLDownload::*handler)()) {
        return [weakSelf, handler] {
            if (auto self = weakSelf.lock())
                (self.get()->*handler)();
        };
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, context,
                     forward(&TavoURLDownload::connectionDidReceiveResponse));
    QObject::connect(reply, &QNetworkReply::redirected, context,
                     [weakSelf, reply, method, headers = request.rawHeaderList(), postBody](const QUrl& target) {
        // The next hop carries the same headers; only 307 and 308 send the
        // body again, the others turn into a GET.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool keepsBody = postBody && (status == 307 || status == 308);
        TavoLedger::record(keepsBody ? method : QByteArrayLiteral("GET"), reply->url().resolved(target), headers,
                           keepsBody ? std::optional(postBody->size()) : std::nullopt);
        if (auto self = weakSelf.lock(); self && self->m_data)
            self->m_data->clear();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, context, forward(&TavoURLDownload::connectionDidReceiveData));
    QObject::connect(reply, &QNetworkReply::finished, context, forward(&TavoURLDownload::connectionDidFinish));
    m_data = QByteArray();
    armTimeout();
    armDeadline();
}

void TavoURLDownload::connectionDidReceiveResponse()
{
    const QVariant statusAttribute = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid())
        return;
    const int status = statusAttribute.toInt();
    // The manager follows redirects itself; only the last response counts.
    if (isRedirectStatus(status) && m_reply->hasRawHeader("Location"))
        return;
    armTimeout();
    m_data = QByteArray(); // each response starts the body anew
    if (status > 399) {
        // Qt ends such a reply with an error of its own right after this
        // signal; aborting it as well would end it twice.
        dropConnection(Abort::No);
        fail(errorHTTPStatus);
        return;
    }
    if (declaresBodyBeyondLimit())
        fail(errorConnectionFailed);
}

// An uncompressed body whose declared length is over the cap fails before
// any of it is read. A compressed one is measured as it is decoded.
bool TavoURLDownload::declaresBodyBeyondLimit() const
{
    if (m_reply->hasRawHeader("Content-Encoding"))
        return false;
    bool known = false;
    const qlonglong declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known && declared > m_bodySizeLimit;
}

void TavoURLDownload::connectionDidReceiveData()
{
    armTimeout();
    if (m_data->size() + m_reply->bytesAvailable() > m_bodySizeLimit) {
        fail(errorConnectionFailed);
        return;
    }
    m_data->append(m_reply->readAll());
}

void TavoURLDownload::connectionDidFinish()
{
    if (m_reply->bytesAvailable() > 0)
        connectionDidReceiveData();
    if (!m_reply)
        return; // the data went beyond the cap and failed the load
    const bool failed = m_reply->error() != QNetworkReply::NoError;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status > 399) {
        fail(errorHTTPStatus);
        return;
    }
    if (failed) {
        fail(errorConnectionFailed);
        return;
    }
    dropConnection();
    report(true);
}

void TavoURLDownload::connectionDidTimeOut()
{
    fail(errorConnectionFailed);
}

void TavoURLDownload::dropConnection(Abort abort)
{
    m_timeoutTask.cancel();
    m_deadlineTask.cancel();
    m_replyConnections.reset();
    if (QNetworkReply* reply = m_reply.data()) {
        m_reply = nullptr;
        if (abort == Abort::Yes && reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
}

// Both the idle time-out and the whole-download deadline fail the load with
// the time-out code; assigning a new task cancels the one it replaces.
ClockTask TavoURLDownload::scheduleTimeOut(double seconds)
{
    return Clock::current().schedule(seconds, [weakSelf = weak_from_this()] {
        if (auto self = weakSelf.lock())
            self->connectionDidTimeOut();
    });
}

void TavoURLDownload::armTimeout()
{
    m_timeoutTask = scheduleTimeOut(timeoutInterval);
}

void TavoURLDownload::armDeadline()
{
    m_deadlineTask = scheduleTimeOut(deadlineInterval);
}

void TavoURLDownload::fail(int code)
{
    dropConnection();
    m_error = Error(errorDomain, code);
    report(false);
}

void TavoURLDownload::report(bool succeeded)
{
    RunLoop::keepAliveUntilEndOfTurn(shared_from_this());
    if (!m_delegate)
        return;
    // A copy: the selector may cancel this download, which drops the originals.
    const Selector selector = succeeded ? m_successSelector : m_failureSelector;
    if (selector)
        selector(*this);
}

void TavoURLDownload::cancel()
{
    dropConnection();
    m_data.reset();
    m_delegate = nullptr;
    m_successSelector = nullptr;
    m_failureSelector = nullptr;
}

QString TavoURLDownload::description() const
{
    const auto orNull = [](const QString& text) { return text.isNull() ? QStringLiteral("(null)") : text; };
    return QStringLiteral("<TavoURLDownload 0x%1 identifier:%2 url:%3>")
        .arg(reinterpret_cast<quintptr>(this), 0, 16)
        .arg(orNull(m_identifier), orNull(m_targetURL));
}
