// Decodes arbitrary bytes as an image from a server: it must refuse or
// decode without crashing, and never decode beyond the size limit. The
// framing walk runs on every input, whatever its format, and an image it
// finds overrunning its data is never decoded.
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageStructure.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ImageStructure::Verdict verdict = ImageStructure::check(bytes, Image::maximumSide);
    Image::Error error = Image::Error::None;
    const Image image = Image::imageWithData(bytes, &error);
    if (!image.isNull()) {
        if (verdict != ImageStructure::Verdict::Sound)
            std::abort();
        if (image.size().width() > Image::maximumSide || image.size().height() > Image::maximumSide)
            std::abort();
        (void)image.pngRepresentation();
    }
    return 0;
}
