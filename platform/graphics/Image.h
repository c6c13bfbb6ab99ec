#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// An immutable picture, one pixel per point. The default image is null (no
// picture, size zero).
//
// Images come from untrusted servers, so decoding reads the declared format
// and size first and refuses anything but PNG, JPEG and GIF, or larger than
// maximumSide in either direction, or with a chunk or segment that declares
// more bytes than the data holds (ImageStructure), before a single pixel is
// decoded: a tiny file could otherwise make the decoder allocate gigabytes.
class Image {
public:
    enum class Error {
        None,
        UnknownFormat,
        TooLarge,  // wider or taller than maximumSide, declared or decoded
        Malformed, // a chunk, block or segment runs past the end of the data
        Unreadable
    };
    static constexpr int maximumSide = 2048;
    // Image files larger than this are not read.
    static constexpr qint64 maximumFileSize = 16 * 1024 * 1024;

    Image() = default;
    explicit Image(QImage image);

    // The decoded image, or a null image (with the reason in error).
    static Image imageWithData(const QByteArray& data, Error* error = nullptr);
    static Image imageWithContentsOfFile(const QString& path, Error* error = nullptr);
    // The bundle's image resource "name" (with or without ".png").
    static Image imageNamed(const QString& name);

    bool isNull() const { return m_image.isNull(); }
    QSizeF size() const { return m_image.isNull() ? QSizeF() : QSizeF(m_image.size()); }
    const QImage& qImage() const { return m_image; }
    // The image as PNG bytes (empty for a null image).
    QByteArray pngRepresentation() const;

    void drawAtPoint(QPainter& painter, const QPointF& point) const;
    void drawInRect(QPainter& painter, const QRectF& rect) const;

private:
    QImage m_image;
};
