#include "ImageStructure.h"

#include <QtEndian>

namespace {

const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);

// Reads from a byte array and tells whether a read stayed inside it.
class Cursor {
public:
    explicit Cursor(const QByteArray& data, qsizetype position = 0)
        : m_data(data)
        , m_position(position)
    {
    }

    qsizetype remaining() const { return m_data.size() - m_position; }
    bool atEnd() const { return remaining() <= 0; }

    // Moves past count bytes; false (and stays put) when fewer are left.
    bool skip(qint64 count)
    {
        if (count < 0 || count > remaining())
            return false;
        m_position += qsizetype(count);
        return true;
    }
    bool byte(quint8& value)
    {
        if (remaining() < 1)
            return false;
        value = quint8(m_data[m_position++]);
        return true;
    }
    bool bigEndian16(quint16& value) { return read(value, &qFromBigEndian<quint16>); }
    bool littleEndian16(quint16& value) { return read(value, &qFromLittleEndian<quint16>); }
    bool bigEndian32(quint32& value) { return read(value, &qFromBigEndian<quint32>); }
    QByteArray peek(qsizetype count) const { return m_data.mid(m_position, count); }

private:
    template <typename T>
    bool read(T& value, T (*convert)(const void*))
    {
        if (remaining() < qsizetype(sizeof(T)))
            return false;
        value = convert(m_data.constData() + m_position);
        m_position += sizeof(T);
        return true;
    }

    const QByteArray& m_data;
    qsizetype m_position;
};

// GIF data comes in sub-blocks, each a size byte and that many bytes; a
// size of zero ends them.
bool skipSubBlocks(Cursor& cursor)
{
    quint8 size = 0;
    do {
        if (!cursor.byte(size) || !cursor.skip(size))
            return false;
    } while (size != 0);
    return true;
}

// The colour table that the packed field of a screen or frame announces.
bool skipColorTable(Cursor& cursor, quint8 packed)
{
    if (!(packed & 0x80))
        return true;
    return cursor.skip(3 * (qint64(2) << (packed & 0x07)));
}

} // namespace

ImageStructure::Verdict ImageStructure::check(const QByteArray& data, int maximumSide)
{
    if (data.startsWith(pngSignature))
        return checkPNG(data);
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return checkGIF(data, maximumSide);
    if (data.startsWith("\xff\xd8\xff"))
        return checkJPEG(data);
    return Verdict::Sound;
}

// Chunks: a 32-bit length (at most 2^31 - 1), a type, the data, a CRC.
// What follows the image's end chunk is left alone.
ImageStructure::Verdict ImageStructure::checkPNG(const QByteArray& data)
{
    Cursor cursor(data, pngSignature.size());
    while (!cursor.atEnd()) {
        quint32 length = 0;
        if (!cursor.bigEndian32(length) || length > 0x7fffffffu)
            return Verdict::Overrun;
        const QByteArray type = cursor.peek(4);
        if (!cursor.skip(4 + qint64(length) + 4))
            return Verdict::Overrun;
        if (type == "IEND")
            break;
    }
    return Verdict::Sound;
}

// A header, the logical screen and its colour table, then blocks up to the
// trailer: extensions (a label and sub-blocks) and frames (a descriptor, a
// colour table, the code size and sub-blocks).
ImageStructure::Verdict ImageStructure::checkGIF(const QByteArray& data, int maximumSide)
{
    Cursor cursor(data, 6);
    quint8 screenPacked = 0;
    if (!cursor.skip(4) || !cursor.byte(screenPacked) || !cursor.skip(2) || !skipColorTable(cursor, screenPacked))
        return Verdict::Overrun;
    while (!cursor.atEnd()) {
        quint8 introducer = 0;
        cursor.byte(introducer);
        if (introducer == 0x3b) // the trailer
            break;
        if (introducer == 0x21) {
            if (!cursor.skip(1) || !skipSubBlocks(cursor))
                return Verdict::Overrun;
            continue;
        }
        if (introducer != 0x2c)
            return Verdict::Overrun; // no block starts here: the framing is lost
        quint16 width = 0;
        quint16 height = 0;
        quint8 framePacked = 0;
        if (!cursor.skip(4) || !cursor.littleEndian16(width) || !cursor.littleEndian16(height)
            || !cursor.byte(framePacked))
            return Verdict::Overrun;
        if (width > maximumSide || height > maximumSide)
            return Verdict::FrameTooLarge;
        if (!skipColorTable(cursor, framePacked) || !cursor.skip(1) || !skipSubBlocks(cursor))
            return Verdict::Overrun;
    }
    return Verdict::Sound;
}

// Markers (0xff, fill bytes, a code) with a 16-bit length that counts
// itself, up to the first scan; the entropy-coded data after it has no
// lengths to check.
ImageStructure::Verdict ImageStructure::checkJPEG(const QByteArray& data)
{
    Cursor cursor(data, 2);
    while (!cursor.atEnd()) {
        quint8 byte = 0;
        cursor.byte(byte);
        if (byte != 0xff)
            return Verdict::Overrun;
        quint8 marker = 0xff;
        while (marker == 0xff) {
            if (!cursor.byte(marker))
                return Verdict::Overrun;
        }
        const bool standalone = marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8);
        if (standalone)
            continue;
        if (marker == 0xd9) // the end of the image
            break;
        quint16 length = 0;
        if (!cursor.bigEndian16(length) || length < 2 || !cursor.skip(length - 2))
            return Verdict::Overrun;
        if (marker == 0xda) // the first scan
            break;
    }
    return Verdict::Sound;
}
