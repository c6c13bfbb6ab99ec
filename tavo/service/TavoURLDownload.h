#pragma once

#include "platform/core/Clock.h"
#include "platform/base/Error.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;
class QObject;

// One HTTP GET or POST into memory, with the ad component's user agent,
// device-identifier header and time-out. Every network access of the
// component goes through it.
//
// Use: create(), set the delegate and the two selectors (and an identifier
// if wanted), then load. Exactly one selector runs per load, with the
// download as argument: success once the whole body has arrived, failure
// with error() set. The download keeps itself alive until the end of the
// run-loop turn in which it reports, so the delegate may cancel and drop it
// inside the call. Failures of the URL (-1) and of creating the connection
// (-2) are reported before the load returns; everything else arrives on the
// main run loop. Main thread only.
class TavoURLDownload : public std::enable_shared_from_this<TavoURLDownload> {
public:
    using Selector = std::function<void(TavoURLDownload&)>;

    static inline const QString errorDomain = QStringLiteral("kTavoURLDownloadErrorDomain");
    enum ErrorCode {
        errorBadURL = -1,          // no URL can be formed from the text, or one we refuse
        errorNoConnection = -2,    // the connection could not be created
        errorHTTPStatus = -3,      // the server answered with a status of 400 or more
        errorConnectionFailed = -4 // network error, time-out, or a body beyond the cap
    };

    // Seconds without any response or data after which the load fails (-4).
    static constexpr double timeoutInterval = 60.0;
    // Seconds from the start after which a load that has not ended fails
    // (-4), however steadily its data trickles in.
    static constexpr double deadlineInterval = 120.0;
    // URL texts are at most this long (after trimming); a longer one, like a
    // URL with user info ("http://shown@real.host/"), is refused (-1): URLs
    // come from ad replies and must go where they appear to go.
    static constexpr qsizetype maximumURLLength = 8 * 1024;
    // A body larger than this fails the load (-4) instead of filling memory.
    static constexpr qint64 maximumBodySize = 16 * 1024 * 1024;
    // A smaller cap for this download (never above maximumBodySize), for
    // callers that expect small bodies.
    qint64 bodySizeLimit() const { return m_bodySizeLimit; }
    void setBodySizeLimit(qint64 bytes) { m_bodySizeLimit = std::clamp<qint64>(bytes, 0, maximumBodySize); }

    static std::shared_ptr<TavoURLDownload> create();
    ~TavoURLDownload();
    TavoURLDownload(const TavoURLDownload&) = delete;
    TavoURLDownload& operator=(const TavoURLDownload&) = delete;

    // The user agent of every download, built once per process from the
    // device's facts and the localizer's current locale.
    static const QString& userAgent();
    // "Mozilla/5.0 (MODEL; U; CPU SYSTEM VERSION like Mac OS X; HW MACHINE;
    // LOCALE) AppleWebKit/525.18.1 (KHTML, like Gecko) (Tavo-iSDK-20090617)"
    // with the dots of the version written as "_" and the locale in lower
    // case; without a locale, the default QLocale's name stands in.
    static QString userAgentFor(const QString& model, const QString& systemName, const QString& systemVersion,
                                const QString& machine, const std::optional<QString>& locale);

    // The caller's tag, shown only in description().
    const QString& identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }

    // Not owned. Without a delegate no selector runs; cancel() forgets it.
    // The delegate must cancel its downloads before it goes away.
    const void* delegate() const { return m_delegate; }
    void setDelegate(const void* delegate) { m_delegate = delegate; }
    void setSuccessSelector(Selector selector) { m_successSelector = std::move(selector); }
    void setFailureSelector(Selector selector) { m_failureSelector = std::move(selector); }

    // The body received so far; empty once a connection exists, absent
    // before the first load and after cancel().
    const std::optional<QByteArray>& data() const { return m_data; }
    // Why the download failed; absent until it fails. Domain errorDomain,
    // one of the codes above, no message.
    const std::optional<Error>& error() const { return m_error; }
    // The trimmed URL text of the last load.
    const QString& targetURL() const { return m_targetURL; }
    void setTargetURL(const QString& url) { m_targetURL = url; }

    // GET without a body, POST with one (the body is sent unchanged and
    // without a content type). A load while one runs cancels the running
    // connection first. Only http and https URLs are loaded; redirects are
    // followed unless they lead from https to http.
    void loadContentsOfURLAtString(const QString& url, const std::optional<QByteArray>& postBody = std::nullopt);

    // Drops the connection and the body and forgets the delegate, so no
    // selector runs afterwards. identifier, error and targetURL stay.
    void cancel();

    // "<TavoURLDownload 0x... identifier:ID url:URL>"
    QString description() const;

private:
    TavoURLDownload() = default;

    void startConnection(const QUrl& url, const std::optional<QByteArray>& postBody);
    void connectionDidReceiveResponse();
    void connectionDidReceiveData();
    bool declaresBodyBeyondLimit() const;
    void connectionDidFinish();
    void connectionDidTimeOut();

    enum class Abort { No, Yes };
    void dropConnection(Abort abort = Abort::Yes);
    ClockTask scheduleTimeOut(double seconds);
    void armTimeout();
    void armDeadline();
    void fail(int code);
    void report(bool succeeded);

    QString m_identifier;
    const void* m_delegate = nullptr;
    Selector m_successSelector;
    Selector m_failureSelector;
    std::optional<QByteArray> m_data;
    std::optional<Error> m_error;
    QString m_targetURL;
    qint64 m_bodySizeLimit = maximumBodySize;

    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QObject> m_replyConnections; // its deletion disconnects from m_reply
    ClockTask m_timeoutTask;
    ClockTask m_deadlineTask;
};
