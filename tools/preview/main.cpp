// tavo-preview: renders an ad reply with the ad component, headless on a
// manual clock, and saves the banner as PNG frames. For people who write
// ads: what the component shows at each instant, and why it shows nothing.

#include "PreviewOptions.h"
#include "PreviewPictureCheck.h"
#include "PreviewReply.h"
#include "PreviewServer.h"
#include "PreviewSession.h"

#include "json/CJSONSerializer.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "tavo/ads/TavoView.h"
#include "tavo/service/TavoConfiguration.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void report(const QString& message)
{
    std::fprintf(stderr, "tavo-preview: %s\n", qPrintable(message));
}

// The component reads its outside world from the environment: the ad
// endpoint is the preview server; the static-content host is the folder's
// server or the one named; no device identifier or position is sent.
void pointComponentAt(const QString& previewServer, const PreviewOptions& options)
{
    qputenv("TAVO_AD_SERVER_URL", (previewServer + QStringLiteral("/ad_source.php")).toUtf8());
    if (options.assetSource == PreviewOptions::AssetSource::Folder)
        qputenv("TAVO_STATIC_URL", previewServer.toUtf8());
    else if (options.assetSource == PreviewOptions::AssetSource::Server)
        qputenv("TAVO_STATIC_URL", options.serverURL.toUtf8());
    qputenv("TAVO_DEVICE_ID", "");
    TavoView::setSendsLocation(false);
}

QString pictureServerFor(const PreviewOptions& options, const QString& previewServer)
{
    switch (options.assetSource) {
    case PreviewOptions::AssetSource::Folder:
        return previewServer;
    case PreviewOptions::AssetSource::Server:
        return options.serverURL;
    case PreviewOptions::AssetSource::AsGiven:
        break;
    }
    return {};
}

// The median, 90th percentile and largest CPU time of one frame, against
// the 16.7 ms a frame may take at 60 Hz.
void printBench(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    const auto at = [&](double fraction) { return seconds[std::size_t(fraction * double(seconds.size() - 1))] * 1000; };
    const double budget = 1000.0 / 60;
    std::printf("frames %zu: CPU per frame median %.3f ms, p90 %.3f ms, max %.3f ms; "
                "median / 16.7 ms budget = %.3f\n",
                seconds.size(), at(0.5), at(0.9), seconds.back() * 1000, at(0.5) / budget);
}

int run(const PreviewOptions& options)
{
    QString error;
    const std::optional<JSONValue> reply = PreviewReply::read(options.replyPath, &error);
    if (!reply) {
        report(QStringLiteral("%1: %2").arg(options.replyPath, error));
        return 1;
    }
    if (const QString problem = PreviewReply::problem(*reply); !problem.isEmpty()) {
        report(QStringLiteral("%1: %2").arg(options.replyPath, problem));
        return 1;
    }
    // Caches start empty and stay out of the user's own.
    QTemporaryDir documents;
    Paths::setDocumentsDirectory(documents.path());

    PreviewServer server(QByteArray(), options.assetsDirectory);
    // The reply names the server's own address, known once it listens.
    if (!server.start()) {
        report(QStringLiteral("cannot listen on 127.0.0.1"));
        return 1;
    }
    const JSONValue served = PreviewReply::prepared(*reply, server.baseURL(), pictureServerFor(options, server.baseURL()));
    server.setReply(CJSONSerializer::serializer().serializeObject(served).toUtf8());
    pointComponentAt(server.baseURL(), options);

    PreviewSession session(options);
    if (!session.load(&error)) {
        report(QStringLiteral("%1: %2").arg(options.replyPath, error));
        for (const QString& path : server.misses())
            report(QStringLiteral("not in %1: %2").arg(options.assetsDirectory, path));
        if (options.assetSource != PreviewOptions::AssetSource::Folder) {
            const QString staticHost = TavoConfiguration::staticContentURL();
            for (const QString& line : PreviewPictureCheck::failures(PreviewReply::pictureURLs(served, staticHost)))
                report(line);
        }
        return 1;
    }
    if (!session.play(&error)) {
        report(error);
        return 1;
    }
    if (options.benchFrames > 0)
        printBench(session.bench(options.benchFrames));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavo-preview"));
    // The component's messages, as the program writes them.
    Log::install();

    QString error;
    QString help;
    const std::optional<PreviewOptions> options = PreviewOptions::fromArguments(QApplication::arguments(), &error, &help);
    if (!options) {
        if (error.isEmpty()) {
            std::fputs(qPrintable(help), stdout);
            return 0;
        }
        report(error);
        return 2;
    }
    return run(*options);
}
