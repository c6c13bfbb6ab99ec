// Decodes arbitrary bytes as an image from a server: it must refuse or
// decode without crashing, and never decode beyond the size limit.
#include "platform/graphics/Image.h"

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
    Image::Error error = Image::Error::None;
    const Image image = Image::imageWithData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    if (!image.isNull()) {
        if (image.size().width() > Image::maximumSide || image.size().height() > Image::maximumSide)
            std::abort();
        (void)image.pngRepresentation();
    }
    return 0;
}
