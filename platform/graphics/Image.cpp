#include "Image.h"

#include "ImageStructure.h"

#include "platform/core/Bundle.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace {
bool isAcceptedFormat(const QByteArray& format)
{
    return format == "png" || format == "jpeg" || format == "jpg" || format == "gif";
}

Image decode(const QByteArray& data, Image::Error* error)
{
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
    switch (ImageStructure::check(data, Image::maximumSide)) {
    case ImageStructure::Verdict::Sound:
        break;
    case ImageStructure::Verdict::Overrun:
        return fail(Image::Error::Malformed);
    case ImageStructure::Verdict::FrameTooLarge:
        return fail(Image::Error::TooLarge);
    }
    const QSize declared = reader.size();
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
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumFileSize) {
        if (error)
            *error = Error::Unreadable;
        return {};
    }
    return decode(file.read(maximumFileSize), error);
}

Image Image::imageNamed(const QString& name)
{
    const QString base = name.endsWith(QLatin1String(".png")) ? name.chopped(4) : name;
    const std::optional<QString> path = Bundle::main().pathForResource(base, QStringLiteral("png"));
    return path ? imageWithContentsOfFile(*path) : Image();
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
