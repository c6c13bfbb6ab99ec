#include "JSONWriter.h"

#include "JSONArrayNode.h"
#include "JSONObjectNode.h"
#include "JSONStringNode.h"
#include "NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Copies the leading plain ASCII of [p, end) (nothing to escape) to out,
// widened to UTF-16, 16 bytes at a time; returns how far it got. out has room
// for two units per byte of the range, so a whole chunk may be stored even
// when only its start is plain.
inline const unsigned char* copyPlainAscii(const unsigned char* p, const unsigned char* end, char16_t*& out)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bytes below 0x20 or above 0x7F compare as less than ' ' (signed).
        const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)),
            _mm_or_si128(_mm_cmpeq_epi8(chunk, slash), _mm_cmplt_epi8(chunk, space)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(chunk, zero));
        if (const int stops = _mm_movemask_epi8(special)) {
            const int plain = __builtin_ctz(unsigned(stops));
            out += plain;
            return p + plain;
        }
        out += 16;
        p += 16;
    }
#endif
    return p;
}

// The letter after the backslash for the ASCII characters that are escaped,
// 'u' for the one written as a \u escape; 0 for the others.
constexpr std::array<char, 128> escapeLetters = [] {
    std::array<char, 128> letters {};
    // A raw zero would end the text for C-string readers, and at the start it
    // makes the bytes look like UTF-16 or UTF-32 to JSON readers (ours too).
    letters[0] = 'u';
    letters['\\'] = '\\';
    letters['"'] = '"';
    letters['/'] = '/';
    letters['\b'] = 'b';
    letters['\f'] = 'f';
    letters['\n'] = 'n';
    letters['\r'] = 'r';
    letters['\t'] = 't';
    return letters;
}();

bool isSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

} // namespace

JSONWriter::JSONWriter()
{
    m_text.resize(256);
    m_cursor = reinterpret_cast<char16_t*>(m_text.data());
    m_limit = m_cursor + m_text.size();
}

void JSONWriter::grow(size_t units)
{
    const qsizetype used = m_cursor - reinterpret_cast<char16_t*>(m_text.data());
    m_text.resize(std::max<qsizetype>(used + qsizetype(units), m_text.size() * 2));
    auto* begin = reinterpret_cast<char16_t*>(m_text.data());
    m_cursor = begin + used;
    m_limit = begin + m_text.size();
}

QString JSONWriter::take()
{
    m_text.truncate(m_cursor - reinterpret_cast<char16_t*>(m_text.data()));
    m_cursor = m_limit = nullptr;
    return std::move(m_text);
}

void JSONWriter::writeAscii(std::string_view text)
{
    reserve(text.size());
    for (char c : text)
        *m_cursor++ = char16_t(c);
}

void JSONWriter::writeNumber(double value)
{
    if (std::isnan(value)) {
        writeAscii("null");
        return;
    }
    char text[NumberText::maximumFormattedLength];
    writeAscii(std::string_view(text, NumberText::format(value, text)));
}

void JSONWriter::writeInteger(long long value)
{
    char text[24];
    writeAscii(std::string_view(text, size_t(std::to_chars(text, text + sizeof text, value).ptr - text)));
}

void JSONWriter::writeInteger(unsigned long long value)
{
    char text[24];
    writeAscii(std::string_view(text, size_t(std::to_chars(text, text + sizeof text, value).ptr - text)));
}

void JSONWriter::writeEscapedUnit(char16_t unit)
{
    static constexpr char hex[] = "0123456789abcdef";
    reserve(6);
    *m_cursor++ = '\\';
    *m_cursor++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4)
        *m_cursor++ = char16_t(hex[(unit >> shift) & 0xF]);
}

void JSONWriter::writeEscape(char letter, char16_t unit)
{
    if (letter == 'u') {
        writeEscapedUnit(unit);
        return;
    }
    reserve(2);
    *m_cursor++ = '\\';
    *m_cursor++ = char16_t(letter);
}

void JSONWriter::writeString(QStringView text)
{
    const char16_t* units = text.utf16();
    const qsizetype count = text.size();
    // At most two units out per unit in, plus the quotes; lone surrogates
    // reserve their own room.
    reserve(size_t(count) * 2 + 2);
    *m_cursor++ = '"';
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        if (unit < 128) {
            if (const char letter = escapeLetters[unit]) {
                writeEscape(letter, unit);
                reserve(size_t(count - i) * 2 + 2);
            } else {
                *m_cursor++ = unit;
            }
        } else if (!isSurrogate(unit)) {
            *m_cursor++ = unit;
        } else if (unit < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            *m_cursor++ = unit;
            *m_cursor++ = units[++i];
        } else {
            writeEscapedUnit(unit);
            reserve(size_t(count - i) * 2 + 2);
        }
    }
    *m_cursor++ = '"';
}

void JSONWriter::writeString(const char* bytes, size_t length)
{
    auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + length;
    // WTF-8 never needs more units than bytes; escapes take two units for
    // one byte, and a lone surrogate six for three.
    reserve(length * 2 + 2);
    *m_cursor++ = '"';
    while (p < end) {
        p = copyPlainAscii(p, end, m_cursor);
        if (p == end)
            break;
        const unsigned char lead = *p;
        if (lead < 0x80) {
            if (const char letter = escapeLetters[lead]) {
                writeEscape(letter, lead);
                reserve(size_t(end - p) * 2 + 2);
            } else {
                *m_cursor++ = lead;
            }
            ++p;
        } else if (lead < 0xE0) {
            *m_cursor++ = char16_t(((lead & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (lead < 0xF0) {
            const auto unit = char16_t(((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
            if (isSurrogate(unit)) {
                writeEscapedUnit(unit);
                reserve(size_t(end - p) * 2 + 2);
            } else {
                *m_cursor++ = unit;
            }
        } else {
            const char32_t point = (char32_t(lead & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12)
                | (char32_t(p[2] & 0x3F) << 6) | char32_t(p[3] & 0x3F);
            *m_cursor++ = char16_t(0xD800 + ((point - 0x10000) >> 10));
            *m_cursor++ = char16_t(0xDC00 + ((point - 0x10000) & 0x3FF));
            p += 4;
        }
    }
    *m_cursor++ = '"';
}

void JSONWriter::writeValue(JSONSlot value)
{
    // The containers being written, with the position of the next member.
    struct Frame {
        JSONSlot container;
        quint32 next;
    };
    std::vector<Frame> open;
    for (;;) {
        if (value.isNumber()) {
            writeNumber(value.number());
        } else {
            switch (value.tag()) {
            case JSONSlot::Tag::True:
                writeAscii("true");
                break;
            case JSONSlot::Tag::False:
                writeAscii("false");
                break;
            case JSONSlot::Tag::String:
                writeString(value.string()->bytes(), value.string()->length);
                break;
            case JSONSlot::Tag::Array:
                writeCharacter('[');
                open.push_back({ value, 0 });
                break;
            case JSONSlot::Tag::Object:
                writeCharacter('{');
                open.push_back({ value, 0 });
                break;
            default:
                writeAscii("null");
                break;
            }
        }
        // The next value to write, closing the containers that are done.
        for (;;) {
            if (open.empty())
                return;
            Frame& frame = open.back();
            const bool isArray = frame.container.hasTag(JSONSlot::Tag::Array);
            const quint32 count = isArray ? frame.container.array()->count : frame.container.object()->count;
            if (frame.next == count) {
                writeCharacter(isArray ? ']' : '}');
                open.pop_back();
                continue;
            }
            if (frame.next > 0)
                writeCharacter(',');
            if (isArray) {
                value = frame.container.array()->elements()[frame.next++];
            } else {
                const JSONObjectNode::Entry& entry = frame.container.object()->entries()[frame.next++];
                writeString(entry.key->bytes(), entry.key->length);
                writeCharacter(':');
                value = entry.value;
            }
            break;
        }
    }
}
