/*
 * Fetches picture URLs again with TavoURLDownload and reports which ones cannot be used. failureOf
 * starts one download, then spins the Qt event loop until the success or failure callback stores
 * an outcome or 20 seconds pass; an empty outcome means the bytes decoded as an image. failures
 * runs these downloads one after another and keeps one line for each non-empty outcome.
 */
#include "PreviewPictureCheck.h"

#include "platform/base/Error.h"
#include "platform/graphics/Image.h"
#include "tavo/service/TavoURLDownload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace {

constexpr int timeoutMs = 20000;

// Maps a download error code to a short phrase. Every code not named here falls to the last
// phrase, including errorConnectionFailed, which failureOf uses when the download reports no error
// object.
QString meaning(int code)
{
    switch (code) {
    case TavoURLDownload::errorBadURL:
        return QStringLiteral("not a URL the component loads");
    case TavoURLDownload::errorNoConnection:
        return QStringLiteral("no connection");
    case TavoURLDownload::errorHTTPStatus:
        return QStringLiteral("the server answered with an error status");
    default:
        return QStringLiteral("the connection failed or the body is too large");
    }
}

} // namespace

QString PreviewPictureCheck::failureOf(const QString& url)
{
    std::shared_ptr<TavoURLDownload> download = TavoURLDownload::create();
    std::optional<QString> outcome;
    download->setDelegate(&outcome);
    download->setSuccessSelector([&outcome](TavoURLDownload& done) {
        // A missing body is decoded as an empty byte array, so it counts as "not an image" rather
        // than as a failure.
        const bool picture = !Image::imageWithData(done.data().value_or(QByteArray())).isNull();
        outcome = picture ? QString() : QStringLiteral("the bytes are not an image");
    });
    download->setFailureSelector([&outcome](TavoURLDownload& done) {
        const int code = done.error() ? done.error()->code() : TavoURLDownload::errorConnectionFailed;
        outcome = QStringLiteral("%1 %2 (%3)").arg(TavoURLDownload::errorDomain).arg(code).arg(meaning(code));
    });
    download->loadContentsOfURLAtString(url);
    QElapsedTimer timer;
    timer.start();
    // Polls in 20 ms slices. Both callbacks capture outcome by reference, and the download is
    // cancelled after the loop, before outcome goes out of scope. A timeout leaves outcome empty,
    // which gives "no answer".
    while (!outcome && !timer.hasExpired(timeoutMs))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    download->cancel();
    return outcome.value_or(QStringLiteral("no answer"));
}

QStringList PreviewPictureCheck::failures(const QStringList& urls)
{
    QStringList lines;
    for (const QString& url : urls) {
        if (const QString failure = failureOf(url); !failure.isEmpty())
            lines.append(QStringLiteral("cannot use %1: %2").arg(url, failure));
    }
    return lines;
}
