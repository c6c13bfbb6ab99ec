#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <optional>
#include <string>

// Conversions between the byte forms the JSON code reads and stores and the
// UTF-16 of QString.
//
// UTF-8 is checked strictly: no overlong forms, no encoded surrogates,
// nothing above U+10FFFF. WTF-8 is how JSON strings are stored: UTF-8 that
// may also hold a lone surrogate in its three-byte form, so that every UTF-16
// code-unit sequence (a lone surrogate or a zero unit from a \u escape
// included) has exactly one byte form.
namespace Utf8 {

bool isValid(const char* begin, const char* end);

// The text of valid UTF-8 bytes; nothing when they are not valid.
std::optional<QString> decode(const char* bytes, size_t length);

// The UTF-16 of stored WTF-8 bytes (which are valid by construction).
QString decodeWtf8(const char* bytes, size_t length);

// Writes the WTF-8 form of text to out, which has room for 3 bytes per code
// unit; returns the byte count.
size_t encodeWtf8(QStringView text, char* out);

// A buffer for decoded string bytes that holds short strings without
// allocating.
using ByteBuffer = QVarLengthArray<char, 256>;

// Appends one UTF-16 code unit in WTF-8 form; a low surrogate right after a
// lone high surrogate joins it into the four-byte form of the pair.
void appendCodeUnit(ByteBuffer& out, char16_t unit);

enum class Encoding { Utf16BigEndian, Utf16LittleEndian, Utf32BigEndian, Utf32LittleEndian };

// The UTF-8 form of text in another encoding; nothing when the bytes are not
// valid in it (a length that is not a whole number of units, an unpaired
// surrogate, a code point above U+10FFFF).
std::optional<QByteArray> convertToUtf8(const QByteArray& data, Encoding encoding);

} // namespace Utf8
