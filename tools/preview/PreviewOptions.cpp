/*
 * Parses tavo-preview's command line into a PreviewOptions value. fromArguments declares the
 * options with QCommandLineParser, then checks each value with the helpers here: secondsFrom for
 * instants, frameFrom and tapFrom for the repeatable --at and --tap, serverFrom for --server and
 * sizeFrom for --size. A bad value returns nothing, with a message followed by the full help text;
 * --help returns nothing, with an empty error and the help in *help. The checks run in a fixed
 * order, so the first one that fails sets the message.
 */
#include "PreviewOptions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QUrl>

#include <cmath>

namespace {

std::optional<double> secondsFrom(const QString& text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > PreviewOptions::maximumSeconds)
        return std::nullopt;
    return seconds;
}

// Splits on lowercase 'x' only, so "320X44" and "320x44x1" are refused, and both parts must be
// whole numbers. "320x44" gives QSizeF(320, 44); "0x44" and "321x44" give nothing.
std::optional<QSizeF> sizeFrom(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return std::nullopt;
    bool okWidth = false;
    bool okHeight = false;
    const int width = parts[0].toInt(&okWidth);
    const int height = parts[1].toInt(&okHeight);
    // Up to a phone screen: the component lays out banners, not posters.
    if (!okWidth || !okHeight || width < 1 || height < 1 || width > 320 || height > 480)
        return std::nullopt;
    return QSizeF(width, height);
}

// "http://host:port" without a path; nothing for anything else.
std::optional<QString> serverFrom(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

} // namespace

std::optional<PreviewOptions::Frame> PreviewOptions::frameFrom(const QString& text)
{
    // Splits at the first colon, so the file name may itself contain colons: "1.5:out:a.png" gives
    // 1.5 seconds and the file "out:a.png". An empty file name after the colon is refused.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const std::optional<double> seconds = secondsFrom(text.left(colon));
    const QString file = text.mid(colon + 1);
    if (!seconds || file.isEmpty())
        return std::nullopt;
    return Frame{*seconds, file};
}

std::optional<PreviewOptions::Tap> PreviewOptions::tapFrom(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const std::optional<double> seconds = secondsFrom(text.left(colon));
    // Needs exactly two comma-separated finite numbers, which are not checked against the banner's
    // size; "2:10,20" is a tap at 2 seconds at (10, 20).
    const QStringList coordinates = text.mid(colon + 1).split(QLatin1Char(','));
    if (!seconds || coordinates.size() != 2)
        return std::nullopt;
    bool okX = false;
    bool okY = false;
    const double x = coordinates[0].toDouble(&okX);
    const double y = coordinates[1].toDouble(&okY);
    if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return Tap{*seconds, QPointF(x, y)};
}

std::optional<PreviewOptions> PreviewOptions::fromArguments(const QStringList& arguments, QString* error,
                                                            QString* help)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Renders an ad reply (a classic or a rich ad) with the ad component, headless on a manual clock, and "
        "saves the banner (one pixel per point) as PNG at chosen seconds after it first appears."));
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help."));
    const QCommandLineOption atOption(QStringLiteral("at"),
                                      QStringLiteral("Save the banner as it is SECONDS after it appeared (repeatable)."),
                                      QStringLiteral("SECONDS:FILE.png"));
    const QCommandLineOption tapOption(
        QStringLiteral("tap"),
        QStringLiteral("Touch the banner at point (X, Y) at SECONDS and lift 0.1 s later (repeatable). The click is "
                       "not reported and its action is not carried out."),
        QStringLiteral("SECONDS:X,Y"));
    const QCommandLineOption assetsOption(
        QStringLiteral("assets"),
        QStringLiteral("Take every picture the reply names from DIR, by the last path segment of its URL."),
        QStringLiteral("DIR"));
    const QCommandLineOption serverOption(
        QStringLiteral("server"),
        QStringLiteral("Take every picture the reply names from this server (its path kept), and the icons too."),
        QStringLiteral("URL"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("The banner's size in points (default 320x44)."),
                                        QStringLiteral("WxH"), QStringLiteral("320x44"));
    const QCommandLineOption benchOption(
        QStringLiteral("bench"),
        QStringLiteral("After the frames, play N frames at 60 Hz from where the clock stands (animation step and "
                       "drawing of the banner) and print the median CPU time of one against the 16.7 ms of a frame."),
        QStringLiteral("N"));
    parser.addOptions({helpOption, atOption, tapOption, assetsOption, serverOption, sizeOption, benchOption});
    parser.addPositionalArgument(QStringLiteral("REPLY.json"), QStringLiteral("The ad reply, as the ad server sends it."));
    const QString usage = parser.helpText();

    // Every error message is followed by a blank line and the help text. The help text is built
    // before parsing, so it is there for any failure.
    const auto fail = [&](const QString& message) -> std::optional<PreviewOptions> {
        *error = message + QStringLiteral("\n\n") + usage;
        return std::nullopt;
    };
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // Help wins over missing or bad values because it is checked right after parsing, before the
    // count of positional arguments and before any value is checked.
    if (parser.isSet(helpOption)) {
        error->clear();
        *help = usage;
        return std::nullopt;
    }
    if (parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("Name one reply file."));

    PreviewOptions options;
    options.replyPath = parser.positionalArguments().constFirst();
    // Frames and taps keep their command-line order here; this function does not sort them by
    // time.
    for (const QString& value : parser.values(atOption)) {
        const std::optional<Frame> frame = frameFrom(value);
        if (!frame)
            return fail(QStringLiteral("Bad --at %1 (SECONDS:FILE.png, 0 to %2 seconds).").arg(value).arg(maximumSeconds));
        options.frames.push_back(*frame);
    }
    for (const QString& value : parser.values(tapOption)) {
        const std::optional<Tap> tap = tapFrom(value);
        if (!tap)
            return fail(QStringLiteral("Bad --tap %1 (SECONDS:X,Y).").arg(value));
        options.taps.push_back(*tap);
    }
    if (parser.isSet(benchOption)) {
        bool ok = false;
        // toInt fails on anything that is not an integer, so "--bench 1.5" is refused, as are
        // counts outside 1 to maximumBenchFrames.
        options.benchFrames = parser.value(benchOption).toInt(&ok);
        if (!ok || options.benchFrames < 1 || options.benchFrames > maximumBenchFrames)
            return fail(QStringLiteral("Bad --bench %1 (1 to %2 frames).").arg(parser.value(benchOption)).arg(maximumBenchFrames));
    }
    // A run needs something to do: at least one --at, or a --bench count.
    if (options.frames.empty() && options.benchFrames == 0)
        return fail(QStringLiteral("Name at least one frame with --at (or --bench N)."));
    if (parser.isSet(assetsOption) && parser.isSet(serverOption))
        return fail(QStringLiteral("Use --assets or --server, not both."));
    if (parser.isSet(assetsOption)) {
        const QDir directory(parser.value(assetsOption));
        if (!directory.exists())
            return fail(QStringLiteral("No folder %1.").arg(parser.value(assetsOption)));
        options.assetSource = AssetSource::Folder;
        // Stores the canonical path, with links resolved; PreviewServer::fileFor compares a file's
        // folder against this exact string.
        options.assetsDirectory = directory.canonicalPath();
    }
    if (parser.isSet(serverOption)) {
        const std::optional<QString> server = serverFrom(parser.value(serverOption));
        if (!server)
            return fail(QStringLiteral("Bad --server %1 (http://HOST:PORT).").arg(parser.value(serverOption)));
        options.assetSource = AssetSource::Server;
        options.serverURL = *server;
    }
    // --size always has a value because of its default "320x44", so this check runs even when the
    // option is not given.
    const std::optional<QSizeF> size = sizeFrom(parser.value(sizeOption));
    if (!size)
        return fail(QStringLiteral("Bad --size %1 (WxH, at most 320x480).").arg(parser.value(sizeOption)));
    options.size = *size;
    return options;
}
