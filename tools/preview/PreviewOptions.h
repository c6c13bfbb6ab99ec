#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What tavo-preview is asked to do: which reply to render, where its assets
// come from, the frames to save and the taps to make, at seconds after the
// banner first appears.
class PreviewOptions {
public:
    struct Frame {
        double seconds;
        QString file;
    };
    struct Tap {
        double seconds;
        QPointF point; // in the banner's points
    };
    enum class AssetSource { AsGiven, Folder, Server };

    // The latest instant a frame or tap may name: the manual clock runs
    // every animation frame up to it.
    static constexpr double maximumSeconds = 600;

    // Reads the command line (the first argument is the program). Nothing
    // with error set on a mistake; nothing with error empty after --help,
    // whose text is in *help.
    static std::optional<PreviewOptions> fromArguments(const QStringList& arguments, QString* error, QString* help);

    // "SECONDS:FILE" and "SECONDS:X,Y"; nothing when malformed or out of range.
    static std::optional<Frame> frameFrom(const QString& text);
    static std::optional<Tap> tapFrom(const QString& text);

    QString replyPath;
    AssetSource assetSource = AssetSource::AsGiven;
    QString assetsDirectory; // AssetSource::Folder
    QString serverURL;       // AssetSource::Server: "http://host:port"
    QSizeF size{320, 44};    // the banner's size, as the sound board shows it
    std::vector<Frame> frames;
    std::vector<Tap> taps;
    // --bench N: after the frames, time N more frames at 60 Hz.
    int benchFrames = 0;
    static constexpr int maximumBenchFrames = 100000;
};
