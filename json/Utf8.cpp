/*
 * Checks and converts the byte forms of text for the JSON code: strict UTF-8 checking, WTF-8
 * decoding to UTF-16 and back, building WTF-8 one UTF-16 unit at a time, and turning UTF-16 or
 * UTF-32 input into UTF-8. validSequenceLength holds the strict rules that isValid, and so decode,
 * depend on. appendCodePoint is the encoder shared by appendCodeUnit and convertToUtf8, while
 * encodeWtf8 writes the same bit layout straight into a raw buffer.
 */
#include "Utf8.h"

#include <cstring>

namespace {

bool isContinuation(unsigned char byte)
{
    // Continuation bytes have the form 10xxxxxx, so only the top two bits are compared.
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at p, or 0.
size_t validSequenceLength(const unsigned char* p, const unsigned char* end)
{
    // The lead byte alone fixes the length: below 0x80 one byte, 0xC2..0xDF two, 0xE0..0xEF three,
    // 0xF0..0xF4 four. available guards every read, so a sequence cut short at end gives 0 instead
    // of reading past it.
    const unsigned char lead = p[0];
    const size_t available = size_t(end - p);
    if (lead < 0x80)
        return 1;
    if (lead < 0xC2)
        return 0; // a continuation byte, or an overlong two-byte form
    if (lead < 0xE0)
        return available >= 2 && isContinuation(p[1]) ? 2 : 0;
    if (lead < 0xF0) {
        if (available < 3 || !isContinuation(p[1]) || !isContinuation(p[2]))
            return 0;
        if (lead == 0xE0 && p[1] < 0xA0)
            return 0; // overlong
        if (lead == 0xED && p[1] >= 0xA0)
            return 0; // a surrogate
        return 3;
    }
    if (lead < 0xF5) {
        if (available < 4 || !isContinuation(p[1]) || !isContinuation(p[2]) || !isContinuation(p[3]))
            return 0;
        if (lead == 0xF0 && p[1] < 0x90)
            return 0; // overlong
        if (lead == 0xF4 && p[1] >= 0x90)
            return 0; // above U+10FFFF
        return 4;
    }
    return 0;
}

template <typename Buffer>
void appendCodePoint(Buffer& out, char32_t point)
{
    // The range picks the layout: U+00E9 is below 0x800, so it becomes 0xC0|0x03 = C3 and
    // 0x80|0x29 = A9. Surrogate values fall into the three-byte branch, which is how a lone
    // surrogate gets its WTF-8 form.
    if (point < 0x80) {
        out.push_back(char(point));
    } else if (point < 0x800) {
        out.push_back(char(0xC0 | (point >> 6)));
        out.push_back(char(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        out.push_back(char(0xE0 | (point >> 12)));
        out.push_back(char(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(char(0x80 | (point & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (point >> 18)));
        out.push_back(char(0x80 | ((point >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(char(0x80 | (point & 0x3F)));
    }
}

bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

char32_t readUnit(const unsigned char* p, int width, bool bigEndian)
{
    char32_t value = 0;
    // The last byte of the unit in memory order goes to the top bits for little-endian, so bytes
    // 00 41 read big-endian and 41 00 read little-endian both give 0x0041.
    for (int i = 0; i < width; ++i)
        value |= char32_t(p[bigEndian ? i : width - 1 - i]) << (8 * (width - 1 - i));
    return value;
}

} // namespace

namespace Utf8 {

bool isValid(const char* begin, const char* end)
{
    auto* p = reinterpret_cast<const unsigned char*>(begin);
    auto* last = reinterpret_cast<const unsigned char*>(end);
    while (p < last) {
        // Plain ASCII, eight bytes at a time.
        while (last - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == last)
            break;
        const size_t length = validSequenceLength(p, last);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

std::optional<QString> decode(const char* bytes, size_t length)
{
    // Checking first means rejection follows the strict rules above, not however QString::fromUtf8
    // treats bad bytes.
    if (!isValid(bytes, bytes + length))
        return std::nullopt;
    return QString::fromUtf8(bytes, qsizetype(length));
}

QString decodeWtf8(const char* bytes, size_t length)
{
    // Only a lone surrogate needs more than Qt's UTF-8 decoder: its lead
    // byte is 0xED.
    if (!std::memchr(bytes, 0xED, length))
        return QString::fromUtf8(bytes, qsizetype(length));
    // The slow path decodes by lead byte with no checks and relies on the stored bytes being
    // well-formed WTF-8. The three bytes of a lone surrogate come out as that surrogate unit
    // unchanged.
    QString text;
    text.reserve(qsizetype(length));
    auto* p = reinterpret_cast<const unsigned char*>(bytes);
    auto* end = p + length;
    while (p < end) {
        const unsigned char lead = *p;
        char32_t point;
        if (lead < 0x80) {
            point = lead;
            p += 1;
        } else if (lead < 0xE0) {
            point = (char32_t(lead & 0x1F) << 6) | (p[1] & 0x3F);
            p += 2;
        } else if (lead < 0xF0) {
            point = (char32_t(lead & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            p += 3;
        } else {
            point = (char32_t(lead & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6)
                | (p[3] & 0x3F);
            p += 4;
        }
        // A code point above U+FFFF becomes a pair: U+1F600 minus 0x10000 is 0xF600, which gives
        // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (point >= 0x10000) {
            text.append(QChar(char16_t(0xD800 + ((point - 0x10000) >> 10))));
            text.append(QChar(char16_t(0xDC00 + ((point - 0x10000) & 0x3FF))));
        } else {
            text.append(QChar(char16_t(point)));
        }
    }
    return text;
}

size_t encodeWtf8(QStringView text, char* out)
{
    char* start = out;
    const qsizetype count = text.size();
    const char16_t* units = text.utf16();
    // A lone unit yields at most three bytes and a joined pair of two units yields four, so room
    // for three bytes per unit is always enough.
    for (qsizetype i = 0; i < count; ++i) {
        char32_t point = units[i];
        if (point < 0x80) {
            *out++ = char(point);
            continue;
        }
        // Only a high surrogate followed by a low one is joined. A lone surrogate of either kind
        // falls through to the three-byte branch as its own code point.
        if (isHighSurrogate(point) && i + 1 < count && isLowSurrogate(units[i + 1])) {
            point = 0x10000 + ((point - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (point < 0x800) {
            *out++ = char(0xC0 | (point >> 6));
            *out++ = char(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            *out++ = char(0xE0 | (point >> 12));
            *out++ = char(0x80 | ((point >> 6) & 0x3F));
            *out++ = char(0x80 | (point & 0x3F));
        } else {
            *out++ = char(0xF0 | (point >> 18));
            *out++ = char(0x80 | ((point >> 12) & 0x3F));
            *out++ = char(0x80 | ((point >> 6) & 0x3F));
            *out++ = char(0x80 | (point & 0x3F));
        }
    }
    return size_t(out - start);
}

void appendCodeUnit(ByteBuffer& out, char16_t unit)
{
    const qsizetype size = out.size();
    // A lone high surrogate in WTF-8 is ED A0..AF xx. No valid UTF-8 run
    // produces those bytes, so they can only come from an earlier escape.
    if (isLowSurrogate(unit) && size >= 3 && static_cast<unsigned char>(out[size - 3]) == 0xED
        && (static_cast<unsigned char>(out[size - 2]) & 0xF0) == 0xA0) {
        const char32_t high = 0xD000 | (char32_t(out[size - 2] & 0x3F) << 6) | char32_t(out[size - 1] & 0x3F);
        out.resize(size - 3);
        appendCodePoint(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        return;
    }
    appendCodePoint(out, unit);
}

std::optional<QByteArray> convertToUtf8(const QByteArray& data, Encoding encoding)
{
    // UTF-32 uses four-byte units and UTF-16 two. The byte order comes from the big- or
    // little-endian variant of the encoding.
    const bool wide = encoding == Encoding::Utf32BigEndian || encoding == Encoding::Utf32LittleEndian;
    const bool bigEndian = encoding == Encoding::Utf16BigEndian || encoding == Encoding::Utf32BigEndian;
    const int width = wide ? 4 : 2;
    // A trailing partial unit makes the whole input fail instead of being dropped.
    if (data.size() % width != 0)
        return std::nullopt;
    auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    auto* end = p + data.size();
    std::string out;
    // One byte per unit is only a starting size; the string grows for non-ASCII output.
    out.reserve(size_t(data.size()) / size_t(width) + 16);
    while (p < end) {
        char32_t point = readUnit(p, width, bigEndian);
        p += width;
        // In UTF-16 a high surrogate must be followed by a low one, and the two are combined
        // before encoding. Any other surrogate value, and any value above 0x10FFFF, names no
        // character and is rejected.
        if (!wide && isHighSurrogate(point)) {
            if (p == end)
                return std::nullopt;
            const char32_t low = readUnit(p, width, bigEndian);
            if (!isLowSurrogate(low))
                return std::nullopt;
            p += width;
            point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
        } else if (isHighSurrogate(point) || isLowSurrogate(point) || point > 0x10FFFF) {
            return std::nullopt;
        }
        appendCodePoint(out, point);
    }
    return QByteArray(out.data(), qsizetype(out.size()));
}

} // namespace Utf8
