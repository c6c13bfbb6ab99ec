#pragma once

#include <QByteArray>

// Walks the framing of an encoded image without decoding it: the chunks of
// a PNG, the blocks of a GIF and the segments of a JPEG up to its first
// scan. A decoder allocates what these lengths declare before it reads the
// bytes, so a tiny file declaring a huge chunk could make it allocate
// gigabytes; the walk makes sure every declared length fits in the data.
class ImageStructure {
public:
    enum class Verdict {
        Sound,        // every length fits (or the format is none of the three)
        Overrun,      // a chunk, block or segment runs past the end of the data
        FrameTooLarge // a GIF frame is wider or taller than the given side
    };

    static Verdict check(const QByteArray& data, int maximumSide);

private:
    static Verdict checkPNG(const QByteArray& data);
    static Verdict checkGIF(const QByteArray& data, int maximumSide);
    static Verdict checkJPEG(const QByteArray& data);
};
