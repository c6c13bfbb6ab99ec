/*
 * Parses JSON bytes into JSONSlots kept in a JSONBuilder arena. Scans of a whole value go through
 * scanValue, which resets the depth, begins the builder, runs one parse function and then either
 * hands the arena to a JSONValue or releases it. Each parse function takes a raw pointer and
 * returns the position after its construct, or nullptr with the failure code in m_failure.
 * Containers count nesting in m_depth and undo their builder frame when they fail. Strings are
 * found with a 16-byte SSE2 search where it is available, and they are used in place unless they
 * hold escapes.
 */
#include "CJSONScanner.h"

#include "JSONArena.h"
#include "NumberText.h"
#include "Utf8.h"

#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first double quote or backslash in [p, end), or end; sets nonAscii if
// a byte above 0x7F comes before it. Plain text goes 16 bytes at a time.
inline const char* findQuoteOrBackslash(const char* p, const char* end, bool& nonAscii)
{
#if defined(__SSE2__)
    // Each pass tests 16 bytes against both stop bytes at once. movemask turns each test into one
    // bit per byte, and the second movemask collects each byte's top bit, which is set for bytes
    // 0x80 and up.
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned stops = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash))));
        const unsigned high = unsigned(_mm_movemask_epi8(chunk));
        if (stops) {
            // Only high bytes before the stop count: with the stop at position 3 the mask (1<<3)-1
            // is 0b111. ctz is defined here because stops is non-zero.
            const unsigned position = unsigned(__builtin_ctz(stops));
            nonAscii |= (high & ((1u << position) - 1)) != 0;
            return p + position;
        }
        nonAscii |= high != 0;
        p += 16;
    }
#endif
    // Handles the tail of fewer than 16 bytes, or the whole range when SSE2 is not available.
    for (; p < end; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte == '"' || byte == '\\')
            return p;
        nonAscii |= byte >= 0x80;
    }
    return p;
}

inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline const char* parseLiteral(const char* p, const char* end, std::string_view literal, JSONSlot value, JSONSlot& out)
{
    // Matches by prefix only: "trueX" takes "true" and leaves X to the caller. "tru" at the end is
    // too short, so it gives absent with p unchanged rather than nullptr.
    if (size_t(end - p) >= literal.size() && std::memcmp(p, literal.data(), literal.size()) == 0) {
        out = value;
        return p + literal.size();
    }
    out = JSONSlot::absent();
    return p;
}

std::optional<Utf8::Encoding> detectEncoding(const QByteArray& data)
{
    if (data.size() < 4)
        return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData());
    // The patterns of zero bytes that two leading ASCII characters make.
    if (!b[0] && !b[1] && !b[2] && b[3])
        return Utf8::Encoding::Utf32BigEndian;
    if (!b[0] && b[1] && !b[2] && b[3])
        return Utf8::Encoding::Utf16BigEndian;
    if (b[0] && !b[1] && !b[2] && !b[3])
        return Utf8::Encoding::Utf32LittleEndian;
    if (b[0] && !b[1] && b[2] && !b[3])
        return Utf8::Encoding::Utf16LittleEndian;
    // Any other pattern, including no zero byte among the first four, leaves the data to be read
    // as UTF-8.
    return std::nullopt;
}

} // namespace

CJSONScanner::CJSONScanner() = default;

CJSONScanner::~CJSONScanner() = default;

std::unique_ptr<CJSONScanner> CJSONScanner::scannerWithData(const QByteArray& data)
{
    auto scanner = std::make_unique<CJSONScanner>();
    scanner->setData(data);
    return scanner;
}

void CJSONScanner::setData(const QByteArray& data)
{
    const std::optional<Utf8::Encoding> encoding = detectEncoding(data);
    if (!encoding) {
        CDataScanner::setData(data);
        return;
    }
    // A failed conversion gives null data through value_or, so the scanner holds nothing.
    CDataScanner::setData(Utf8::convertToUtf8(data, *encoding).value_or(QByteArray()));
}

bool CJSONScanner::scanJSONObject(std::optional<JSONValue>* value, Error* error)
{
    // Only this operation skips white space first; a dictionary or an array must start at the
    // cursor.
    m_current = skipSpace(m_current, m_end);
    return scanValue(&CJSONScanner::parseValue, value, error);
}

bool CJSONScanner::scanJSONDictionary(std::optional<JSONValue>* value, Error* error)
{
    return scanValue(&CJSONScanner::parseDictionary, value, error);
}

bool CJSONScanner::scanJSONArray(std::optional<JSONValue>* value, Error* error)
{
    return scanValue(&CJSONScanner::parseArray, value, error);
}

bool CJSONScanner::scanJSONStringConstant(std::optional<QString>* value, Error* error)
{
    StringBytes text;
    const char* next = parseString(m_current, text);
    if (!next)
        return reportFailure(value, error);
    if (value)
        *value = Utf8::decodeWtf8(text.data, text.length);
    m_current = next;
    return true;
}

bool CJSONScanner::scanJSONNumberConstant(std::optional<double>* value, Error* error)
{
    // Recomputed here because this path bypasses scanValue, and setDoubleCharacters may have
    // changed the set since the last scan.
    m_defaultDoubleCharacters = m_doubleCharacters == defaultDoubleCharacters;
    JSONSlot number;
    const char* next = parseNumber(m_current, number);
    if (!next)
        return reportFailure(value, error);
    if (value)
        *value = number.number();
    m_current = next;
    return true;
}

bool CJSONScanner::scanNotQuoteCharactersIntoString(std::optional<QString>* value)
{
    bool nonAscii = false;
    const char* runEnd = findQuoteOrBackslash(m_current, m_end, nonAscii);
    if (runEnd == m_current)
        return false;
    storeRun(m_current, runEnd, value);
    m_current = runEnd;
    return true;
}

// Most numbers in replies are short decimals without exponent ("320",
// "0.25", "-7"): at most 19 digits whose integer is at most 2^53, so the
// value is exact or one division of two exact doubles (10^k is exact up to
// 10^22), which is correctly rounded, as the general conversion is. Returns
// nullptr for every other run, which takes the general path.
inline const char* CJSONScanner::parsePlainNumber(const char* p, JSONSlot& out)
{
    static constexpr double powersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12,
        1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
    const char* end = m_end;
    const char* q = p;
    if (q == end)
        return nullptr;
    const bool negative = *q == '-';
    q += negative;
    quint64 mantissa = 0;
    const char* digits = q;
    // At most 19 digits pass the check below, and 10^19-1 fits in 64 bits, so the mantissa wraps
    // only on runs that are then refused.
    while (q < end && unsigned(*q - '0') < 10)
        mantissa = mantissa * 10 + unsigned(*q++ - '0');
    const char* integerEnd = q;
    if (q < end && *q == '.') {
        ++q;
        while (q < end && unsigned(*q - '0') < 10)
            mantissa = mantissa * 10 + unsigned(*q++ - '0');
    }
    // One is taken off for the dot when a dot was read. For "0.25", q is three bytes past
    // integerEnd, which gives two fraction digits, a mantissa of 25 and 25/100 = 0.25. "5." gives
    // no fraction digits and the value 5.
    const ptrdiff_t fractionDigits = q - integerEnd - (q > integerEnd);
    const ptrdiff_t allDigits = (integerEnd - digits) + fractionDigits;
    if (allDigits == 0 || allDigits > 19 || mantissa > (quint64(1) << 53))
        return nullptr;
    // For "1.5.2" the second dot lands here, and the general path then reads 1.5 over the whole
    // run.
    if (q < end && defaultDoubleCharacters.containsByte(static_cast<unsigned char>(*q)))
        return nullptr; // an exponent, or more of the run
    const double value = fractionDigits ? double(mantissa) / powersOfTen[fractionDigits] : double(mantissa);
    out = JSONSlot::number(negative ? -value : value);
    return q;
}

bool CJSONScanner::scanValue(Parse parse, std::optional<JSONValue>* value, Error* error)
{
    m_defaultDoubleCharacters = m_doubleCharacters == defaultDoubleCharacters;
    // Each scan starts at depth zero with a builder begun for the bytes that are left.
    m_builder.begin(size_t(m_end - m_current));
    m_depth = 0;
    JSONSlot slot;
    const char* next = (this->*parse)(m_current, slot);
    // The arena is released on every path except the one where it goes with the slot into
    // JSONValue::adopt. An absent slot still counts as success, with the value set to nothing.
    JSONArena* arena = m_builder.finish();
    if (!next) {
        JSONArena::release(arena);
        return reportFailure(value, error);
    }
    m_current = next;
    if (value && !slot.isAbsent())
        *value = JSONValue::adopt(slot, arena);
    else {
        JSONArena::release(arena);
        if (value)
            *value = std::nullopt;
    }
    return true;
}

const char* CJSONScanner::parseValue(const char* p, JSONSlot& out)
{
    const char* end = m_end;
    p = skipSpace(p, end);
    // Reaching the end gives absent and a non-null position, not a failure; the caller decides
    // whether that is allowed.
    if (p == end) {
        out = JSONSlot::absent();
        return p;
    }
    switch (*p) {
    case '"':
    case '\'': // goes to the string scanner, which takes only '"' (-11)
        return parseStringValue(p, out);
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        return parseNumber(p, out);
    case '{':
        return parseDictionary(p, out);
    case '[':
        return parseArray(p, out);
    case 't':
        return parseLiteral(p, end, "true", JSONSlot::boolean(true), out);
    case 'f':
        return parseLiteral(p, end, "false", JSONSlot::boolean(false), out);
    case 'n':
        return parseLiteral(p, end, "null", JSONSlot::null(), out);
    default:
        out = JSONSlot::absent();
        return p;
    }
}

// object = "{" *( ws string ws ":" value ws ( "," ws )? ) "}"
const char* CJSONScanner::parseDictionary(const char* p, JSONSlot& out)
{
    const char* end = m_end;
    if (p == end || *p != '{')
        return fail(Code::DictionaryNotStarted);
    // Checked before m_depth is raised or a frame is begun, so this failure has nothing to undo.
    if (m_depth == maximumNestingDepth)
        return fail(Code::DictionaryValue);
    ++m_depth;
    JSONBuilder::ObjectFrame frame = m_builder.beginObject();
    // Later failures go through failed, which lowers the depth and drops the partial object. Each
    // enclosing container then calls fail again, so m_failure ends up holding the outermost
    // container's code.
    const auto failed = [&](Code code) {
        --m_depth;
        m_builder.dropObject(frame);
        return fail(code);
    };
    ++p;
    // At the end of the data the loop still runs, and parseString fails there, so "{" alone fails
    // with the key code.
    while (p == end || *p != '}') {
        p = skipSpace(p, end);
        if (p < end && *p == '}')
            break;
        StringBytes keyText;
        const char* next = parseString(p, keyText);
        if (!next)
            return failed(Code::DictionaryKey);
        // keyText may point into m_stringBuffer, which the next escaped string clears, so the key
        // goes to the builder before the value is parsed.
        const JSONStringNode* key = m_builder.key(keyText.data, keyText.length);
        p = skipSpace(next, end);
        if (p == end || *p != ':')
            return failed(Code::DictionaryColon);
        JSONSlot value;
        // An absent value is not refused here: for "{"a":}" the value is absent at the "}", it is
        // set, and the "}" ends the loop.
        next = parseValue(p + 1, value);
        if (!next)
            return failed(Code::DictionaryValue);
        m_builder.setValue(frame, key, value);
        p = skipSpace(next, end);
        // A comma followed by "}" ends the object, so a trailing comma is accepted.
        if (p < end && *p == ',') {
            p = skipSpace(p + 1, end);
            if (p < end && *p == '}')
                break;
        } else if (p < end && *p == '}') {
            break;
        } else {
            return failed(Code::DictionaryComma);
        }
    }
    // The loop only ends on a "}", so this cannot fail; the check and its
    // code stand all the same.
    if (p == end || *p != '}')
        return failed(Code::DictionaryNotTerminated);
    --m_depth;
    out = m_builder.finishObject(frame);
    return p + 1;
}

// array = "[" ws *( value ws ( "," ws )? ) ws "]"
const char* CJSONScanner::parseArray(const char* p, JSONSlot& out)
{
    const char* end = m_end;
    if (p == end || *p != '[')
        return fail(Code::ArrayNotStarted);
    if (m_depth == maximumNestingDepth)
        return fail(Code::ArrayValue);
    ++m_depth;
    // Elements are collected after this mark; finishArray makes the array from them, and dropArray
    // cuts back to the mark on failure.
    const size_t mark = m_builder.arrayMark();
    const auto failed = [&](Code code) {
        --m_depth;
        m_builder.dropArray(mark);
        return fail(code);
    };
    p = skipSpace(p + 1, end);
    while (p == end || *p != ']') {
        JSONSlot value;
        const char* next = parseValue(p, value);
        // An element that names nothing fails too: in "[1,,2]" the second comma gives absent.
        if (!next || value.isAbsent())
            return failed(Code::ArrayValue);
        m_builder.appendElement(value);
        p = skipSpace(next, end);
        // After a comma the loop condition checks for "]", so "[1,]" is accepted.
        if (p < end && *p == ',')
            p = skipSpace(p + 1, end);
        else if (p < end && *p == ']')
            break;
        else
            return failed(Code::ArrayComma);
    }
    p = skipSpace(p, end);
    if (p == end || *p != ']')
        return failed(Code::ArrayNotTerminated);
    --m_depth;
    out = m_builder.finishArray(mark);
    return p + 1;
}

const char* CJSONScanner::parseStringValue(const char* p, JSONSlot& out)
{
    StringBytes text;
    p = parseString(p, text);
    if (p)
        out = m_builder.string(text.data, text.length);
    return p;
}

// string = ws '"' *( run / escape ) '"'
const char* CJSONScanner::parseString(const char* p, StringBytes& out)
{
    const char* end = m_end;
    p = skipSpace(p, end);
    // A single quote fails here with the not-started code.
    if (p == end || *p != '"')
        return fail(Code::StringNotStarted);
    ++p;
    bool nonAscii = false;
    const char* runEnd = findQuoteOrBackslash(p, end, nonAscii);
    // A run that stops at a backslash or at the end of the data goes to the escaped path, together
    // with its first run and its flag.
    if (runEnd == end || *runEnd != '"')
        return parseEscapedString(p, runEnd, nonAscii, out);
    // Most strings are one run without escapes: they are used in place.
    if (nonAscii && !Utf8::isValid(p, runEnd))
        return fail(Code::StringUnicode);
    // These bytes point into the scanner's own data rather than being copied.
    out = { p, size_t(runEnd - p) };
    return runEnd + 1;
}

// A string with escapes, decoded into m_stringBuffer; [p, runEnd) is its
// first run.
const char* CJSONScanner::parseEscapedString(const char* p, const char* runEnd, bool nonAscii, StringBytes& out)
{
    const char* end = m_end;
    Utf8::ByteBuffer& buffer = m_stringBuffer;
    // The buffer is shared by every escaped string, so the previous string's bytes are gone from
    // here on.
    buffer.clear();
    for (;;) {
        // Each run is checked as UTF-8 before it is appended; bytes added by escapes are not
        // checked.
        if (nonAscii && !Utf8::isValid(p, runEnd))
            return fail(Code::StringUnicode);
        buffer.append(p, runEnd - p);
        p = runEnd;
        // Data that ends before the closing quote fails instead of returning what was read so far.
        if (p == end)
            return fail(Code::StringNotTerminated);
        if (*p == '"') {
            out = { buffer.data(), size_t(buffer.size()) };
            return p + 1;
        }
        // A backslash; at the end of the data the escape reads as byte 0.
        ++p;
        const char escape = p < end ? *p++ : '\0';
        // A backslash at the very end reads as '\0', which reaches default and fails as a bad
        // escape.
        switch (escape) {
        case '"':
        case '\\':
        case '/':
            buffer.push_back(escape);
            break;
        case 'b':
            buffer.push_back('\b');
            break;
        case 'f':
            buffer.push_back('\f');
            break;
        case 'n':
            buffer.push_back('\n');
            break;
        case 'r':
            buffer.push_back('\r');
            break;
        case 't':
            buffer.push_back('\t');
            break;
        case 'u': {
            char16_t unit = 0;
            for (int i = 0; i < 4; ++i, ++p) {
                const int digit = p < end ? hexValue(*p) : -1;
                if (digit < 0)
                    return fail(Code::StringUnicode);
                unit = char16_t(unit * 16 + digit);
            }
            // Each escape hands appendCodeUnit a single 16-bit unit, so a pair written as two
            // escapes arrives as two separate calls.
            Utf8::appendCodeUnit(buffer, unit);
            break;
        }
        default:
            return fail(Code::StringEscape);
        }
        // Reset so that each run's UTF-8 check depends only on its own bytes.
        nonAscii = false;
        runEnd = findQuoteOrBackslash(p, end, nonAscii);
    }
}

const char* CJSONScanner::parseNumber(const char* p, JSONSlot& out)
{
    // Tried only with the default set, since the fast path reads digits, dots and minus signs by
    // itself. nullptr from it leaves the run to the general path.
    if (m_defaultDoubleCharacters) {
        if (const char* next = parsePlainNumber(p, out))
            return next;
    }
    // An empty run fails with the number code. Otherwise leadingValue converts the longest leading
    // number, so a lone "-" gives 0.
    const char* runEnd = skipSet(p, m_end, m_doubleCharacters);
    if (runEnd == p)
        return fail(Code::Number);
    out = JSONSlot::number(NumberText::leadingValue(p, runEnd));
    return runEnd;
}
