/*
 * Turns bytes or files into Images through a single decode step that checks format, framing and
 * declared size before any pixel is read. imageWithData and imageWithContentsOfFile both end in
 * decode(). imageNamed goes through a process-wide cache keyed by path, which rereads a file only
 * when its size or modification time changes.
 */
#include "Image.h"

#include "ImageStructure.h"

#include "platform/core/Bundle.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>

namespace {
bool isAcceptedFormat(const QByteArray& format)
{
    return format == "png" || format == "jpeg" || format == "jpg" || format == "gif";
}

Image decode(const QByteArray& data, Image::Error* error)
{
    // Each failure records the reason when the caller asked for one and yields a null image, so
    // callers need only test isNull().
    auto fail = [error](Image::Error reason) {
        if (error)
            *error = reason;
        return Image();
    };
    QBuffer device;
    device.setData(data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    // format() and size() read only the header.
    if (!isAcceptedFormat(reader.format()))
        return fail(Image::Error::UnknownFormat);
    // The framing walk runs on the raw bytes before reader.size() and read(), so a chunk claiming
    // more bytes than the data holds is refused before the decoder can allocate for it.
    switch (ImageStructure::check(data, Image::maximumSide)) {
    case ImageStructure::Verdict::Sound:
        break;
    case ImageStructure::Verdict::Overrun:
        return fail(Image::Error::Malformed);
    case ImageStructure::Verdict::FrameTooLarge:
        return fail(Image::Error::TooLarge);
    }
    const QSize declared = reader.size();
    // A declared size with a zero or negative side, such as 0×10, gives no trustworthy bound for
    // the limit check below, so it is refused.
    if (!declared.isValid() || declared.isEmpty())
        return fail(Image::Error::Unreadable);
    if (declared.width() > Image::maximumSide || declared.height() > Image::maximumSide)
        return fail(Image::Error::TooLarge);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return fail(Image::Error::Unreadable);
    // A decoder may still produce more than the header promised (a GIF
    // frame larger than its screen): hold it to the same limit.
    if (image.width() > Image::maximumSide || image.height() > Image::maximumSide)
        return fail(Image::Error::TooLarge);
    if (error)
        *error = Image::Error::None;
    return Image(std::move(image));
}

// A bundle image decoded once for the process: many views draw the same
// tiles and icons. An entry is used again while the file keeps its size
// and modification time, so a replaced resource is read anew.
struct NamedImage {
    qint64 size = 0;
    QDateTime modified;
    Image image;
};

Image cachedImageAt(const QString& path)
{
    // Entries are removed only when a file stops decoding, so the hash keeps one entry per path
    // that has decoded.
    static QHash<QString, NamedImage> decoded;
    const QFileInfo file(path);
    const auto known = decoded.constFind(path);
    if (known != decoded.constEnd() && known->size == file.size() && known->modified == file.lastModified())
        return known->image;
    Image image = Image::imageWithContentsOfFile(path);
    // A file that no longer decodes drops its old entry, so the earlier picture is not handed out
    // again.
    if (image.isNull())
        decoded.remove(path);
    else
        decoded.insert(path, {file.size(), file.lastModified(), image});
    return image;
}
}

Image::Image(QImage image)
    : m_image(std::move(image))
{
}

Image Image::imageWithData(const QByteArray& data, Error* error)
{
    return decode(data, error);
}

Image Image::imageWithContentsOfFile(const QString& path, Error* error)
{
    QFile file(path);
    // Oversized files are refused before reading; read(maximumFileSize) also caps a file that
    // grows after the size check.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumFileSize) {
        if (error)
            *error = Error::Unreadable;
        return {};
    }
    return decode(file.read(maximumFileSize), error);
}

Image Image::imageNamed(const QString& name)
{
    // "icon.png" and "icon" both ask the bundle for resource "icon" of type png.
    const QString base = name.endsWith(QLatin1String(".png")) ? name.chopped(4) : name;
    const std::optional<QString> path = Bundle::main().pathForResource(base, QStringLiteral("png"));
    return path ? cachedImageAt(*path) : Image();
}

QByteArray Image::pngRepresentation() const
{
    if (m_image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "PNG");
    return bytes;
}

void Image::drawAtPoint(QPainter& painter, const QPointF& point) const
{
    if (!m_image.isNull())
        painter.drawImage(point, m_image);
}

void Image::drawInRect(QPainter& painter, const QRectF& rect) const
{
    if (!m_image.isNull())
        painter.drawImage(rect, m_image);
}
