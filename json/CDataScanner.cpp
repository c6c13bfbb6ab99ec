/*
 * Implements the byte cursor. setData keeps a shared QByteArray and three pointers into it (start,
 * end and cursor). Each scan primitive compares the bytes at m_current, moves the cursor only on
 * success, and decodes any run it takes through Utf8::decode. Locations are 32-bit offsets from
 * m_start, so setData refuses data that quint32 cannot address. Numbers are converted by
 * NumberText::leadingValue over the run of m_doubleCharacters.
 */
#include "CDataScanner.h"

#include "NumberText.h"
#include "Utf8.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

CDataScanner::CDataScanner()
{
    // Without this call the pointers would stay null until the first setData, and the primitives
    // would pass null pointers to memcmp and memchr.
    setData(QByteArray());
}

CDataScanner::~CDataScanner() = default;

std::unique_ptr<CDataScanner> CDataScanner::scannerWithData(const QByteArray& data)
{
    auto scanner = std::make_unique<CDataScanner>();
    scanner->setData(data);
    return scanner;
}

void CDataScanner::setData(const QByteArray& data)
{
    // Giving back data() keeps the cursor where it is. The null check lets the constructor's first
    // call, with null data, still go on to set the pointers.
    if (data.isSharedWith(m_data) && data.size() == m_data.size() && !m_data.isNull())
        return;
    if (data.size() > qsizetype(std::numeric_limits<quint32>::max()))
        m_data = QByteArray();
    else
        m_data = data;
    // Never a null pointer, even without data: the C library's byte
    // functions must not be handed one.
    static const char noBytes[1] = {};
    m_start = m_data.isNull() ? noBytes : m_data.constData();
    m_end = m_start + m_data.size();
    m_current = m_start;
}

void CDataScanner::setScanLocation(quint32 location)
{
    // Clamped to the data: location 500 on 100 bytes puts the cursor at the end.
    m_current = m_start + std::min<qsizetype>(location, m_end - m_start);
}

bool CDataScanner::scanCharacter(char16_t character)
{
    if (m_current >= m_end || static_cast<unsigned char>(*m_current) != character)
        return false;
    ++m_current;
    return true;
}

char16_t CDataScanner::scanCharacter()
{
    if (m_current >= m_end)
        return 0;
    // A zero byte in the data also returns 0 but moves the cursor; only isAtEnd tells the two
    // cases apart.
    return static_cast<unsigned char>(*m_current++);
}

bool CDataScanner::scanUTF8String(const char* literal, std::optional<QString>* out)
{
    const size_t length = std::strlen(literal);
    // The length is compared first so that memcmp never reads past m_end.
    if (size_t(m_end - m_current) < length || std::memcmp(m_current, literal, length) != 0)
        return false;
    m_current += length;
    if (out)
        *out = Utf8::decode(literal, length);
    return true;
}

bool CDataScanner::scanString(const QString& text, std::optional<QString>* out)
{
    const QByteArray bytes = text.toUtf8();
    if (m_end - m_current < bytes.size() || std::memcmp(m_current, bytes.constData(), size_t(bytes.size())) != 0)
        return false;
    m_current += bytes.size();
    if (out)
        *out = text;
    return true;
}

bool CDataScanner::scanCharactersFromSet(const CharacterSet& set, std::optional<QString>* out)
{
    const char* runEnd = skipSet(m_current, m_end, set);
    // An empty run is a failure, so a byte outside the set at the cursor returns false.
    if (runEnd == m_current)
        return false;
    storeRun(m_current, runEnd, out);
    m_current = runEnd;
    return true;
}

bool CDataScanner::scanUpToString(const QString& text, std::optional<QString>* out)
{
    const QByteArray needle = text.toUtf8();
    // The search ends at the first zero byte, as a search in a C string would.
    const char* zero = static_cast<const char*>(std::memchr(m_current, 0, size_t(m_end - m_current)));
    const std::string_view haystack(m_current, size_t((zero ? zero : m_end) - m_current));
    const size_t found = haystack.find(std::string_view(needle.constData(), size_t(needle.size())));
    if (found == std::string_view::npos)
        return false;
    storeRun(m_current, m_current + found, out);
    m_current += found;
    return true;
}

bool CDataScanner::scanUpToCharactersFromSet(const CharacterSet& set, std::optional<QString>* out)
{
    const char* runEnd = m_current;
    // Runs until the first byte in the set or the end of the data, whichever comes first.
    while (runEnd < m_end && !set.containsByte(static_cast<unsigned char>(*runEnd)))
        ++runEnd;
    if (runEnd == m_current)
        return false;
    storeRun(m_current, runEnd, out);
    m_current = runEnd;
    return true;
}

bool CDataScanner::scanNumber(double* out)
{
    const char* runEnd = skipSet(m_current, m_end, m_doubleCharacters);
    if (runEnd == m_current)
        return false;
    if (out)
        *out = NumberText::leadingValue(m_current, runEnd);
    m_current = runEnd;
    return true;
}

void CDataScanner::skipWhitespace()
{
    while (m_current < m_end && isWhitespace(static_cast<unsigned char>(*m_current)))
        ++m_current;
}

std::optional<QString> CDataScanner::remainingString() const
{
    return Utf8::decode(m_current, size_t(m_end - m_current));
}

void CDataScanner::storeRun(const char* begin, const char* end, std::optional<QString>* out)
{
    if (out)
        *out = Utf8::decode(begin, size_t(end - begin));
}
