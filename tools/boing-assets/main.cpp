// Writes the sound board's generated assets into a bundle folder: the 24
// clips "Clip 01.wav" ... "Clip 24.wav" and the button tiles "Tile *.png";
// with --icon FILE, the application's 256 x 256 icon as a PNG instead.
// The output depends only on this program, so builds are reproducible.

#include "ClipSynth.h"
#include "IconPainter.h"
#include "TilePainter.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "boing-assets: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}
}

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--icon") {
        QSaveFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::WriteOnly) || !IconPainter::paint().save(&file, "PNG") || !file.commit()) {
            std::fprintf(stderr, "boing-assets: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: boing-assets BUNDLE_DIR | boing-assets --icon FILE\n");
        return 2;
    }
    const QDir bundle(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(bundle.path())) {
        std::fprintf(stderr, "boing-assets: cannot make %s\n", argv[1]);
        return 1;
    }
    for (int clip = 1; clip <= ClipSynth::clipCount; ++clip) {
        const QString name = QStringLiteral("Clip %1.wav").arg(clip, 2, 10, QLatin1Char('0'));
        if (!writeFile(bundle.filePath(name), ClipSynth::wav(ClipSynth::samples(clip))))
            return 1;
    }
    for (const TilePainter::Tile& tile : TilePainter::tiles()) {
        {
            QSaveFile file(bundle.filePath(tile.name + QStringLiteral(".png")));
            if (!file.open(QIODevice::WriteOnly) || !TilePainter::paint(tile.color, TilePainter::tileSize()).save(&file, "PNG")
                || !file.commit()) {
                std::fprintf(stderr, "boing-assets: cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
        }
    }
    return 0;
}
