#pragma once

#include "CDataScanner.h"
#include "JSONBuilder.h"
#include "JSONErrors.h"
#include "JSONValue.h"
#include "Utf8.h"

#include "platform/base/Error.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// Reads JSON text into JSONValues: a recursive-descent reader over the byte
// scanner, with fixed error codes and messages (JSONErrors).
//
// It is lenient where replies in the wild need it: a trailing comma before
// "}" or "]" is accepted; a dictionary value that names nothing (a misspelt
// literal, a stray byte, nothing at all before "," or "}") removes its key;
// numbers are runs of number characters read by their longest valid prefix
// (leading zeros, "1.2.3", a lone "-"); control characters may stand
// unescaped in strings; white space includes vertical tab and form feed.
// Single-quoted strings are refused (-11).
//
// Each scan operation returns true on success. The value out argument
// receives the value (nothing on failure, or when the text names no value);
// the error out argument receives the error on failure. Both are optional.
// A failure inside nested values reaches the caller as the error of the
// outermost failing container, with the cursor back at its start; no partial
// container or string is handed back.
//
// Where leniency would lose or invent data, or let a reply harm the reader,
// it fails instead:
// - An array element that names no value ("[1,,2]", "[x]", "[" at the end)
//   fails the array with -8 rather than being skipped: the array could not
//   scan a value, and a reply that lost an element should not pass as whole.
// - A string that is not closed before the end of the data fails with -15.
// - A string whose bytes are not valid UTF-8 fails with -12 ("Unicode
//   character could not be decoded"), rather than losing the run's text.
// - Nesting is limited to maximumNestingDepth containers, so that a hostile
//   reply ("[[[[...") cannot exhaust the stack; deeper nesting fails like any
//   other inner failure, through the outermost container (-4 or -8).
class CJSONScanner : public CDataScanner {
public:
    // Containers may nest this deep; one more fails the scan. A rich ad's
    // markup needs a handful of levels.
    static constexpr int maximumNestingDepth = 256;

    CJSONScanner();
    ~CJSONScanner() override;

    static std::unique_ptr<CJSONScanner> scannerWithData(const QByteArray& data);

    // Detects UTF-16 and UTF-32 (big- or little-endian) by the pattern of
    // zero bytes among the first four, as JSON text starts with two ASCII
    // characters; such data is converted to UTF-8 first. Data that does not
    // decode leaves the scanner holding nothing. A byte-order mark is neither
    // recognised nor skipped.
    void setData(const QByteArray& data) override;

    // Skips white space and scans any value.
    bool scanJSONObject(std::optional<JSONValue>* value = nullptr, Error* error = nullptr);
    // Scans an object starting exactly at the cursor.
    bool scanJSONDictionary(std::optional<JSONValue>* value = nullptr, Error* error = nullptr);
    // Scans an array starting exactly at the cursor.
    bool scanJSONArray(std::optional<JSONValue>* value = nullptr, Error* error = nullptr);
    // Skips white space and scans a double-quoted string.
    bool scanJSONStringConstant(std::optional<QString>* value = nullptr, Error* error = nullptr);
    // Scans a number at the cursor (no white space is skipped).
    bool scanJSONNumberConstant(std::optional<double>* value = nullptr, Error* error = nullptr);
    // Takes the bytes up to the next double quote or backslash (or the end);
    // false when there are none.
    bool scanNotQuoteCharactersIntoString(std::optional<QString>* value = nullptr);

private:
    using Code = JSONErrors::ScannerCode;
    // The bytes of a scanned string: in the data, or in m_stringBuffer.
    struct StringBytes {
        const char* data = nullptr;
        size_t length = 0;
    };
    using Parse = const char* (CJSONScanner::*)(const char*, JSONSlot&);

    // The parsing functions take the cursor and return it after the
    // construct, or nullptr on failure with m_failure set (the caller's
    // cursor is untouched, which restores it). A value that names nothing
    // comes back as JSONSlot::absent().
    const char* parseValue(const char* p, JSONSlot& out);
    const char* parseDictionary(const char* p, JSONSlot& out);
    const char* parseArray(const char* p, JSONSlot& out);
    const char* parseStringValue(const char* p, JSONSlot& out);
    const char* parseString(const char* p, StringBytes& out);
    const char* parseEscapedString(const char* p, const char* runEnd, bool nonAscii, StringBytes& out);
    const char* parseNumber(const char* p, JSONSlot& out);
    const char* parsePlainNumber(const char* p, JSONSlot& out);
    const char* fail(Code code)
    {
        m_failure = code;
        return nullptr;
    }

    bool scanValue(Parse parse, std::optional<JSONValue>* value, Error* error);
    // The failed scan's answer: no value, the error of m_failure, NO.
    template <typename T>
    bool reportFailure(std::optional<T>* value, Error* error) const
    {
        if (value)
            *value = std::nullopt;
        if (error)
            *error = JSONErrors::scannerError(m_failure);
        return false;
    }
    static const char* skipSpace(const char* p, const char* end)
    {
        while (p < end && isWhitespace(static_cast<unsigned char>(*p)))
            ++p;
        return p;
    }

    JSONBuilder m_builder;
    Utf8::ByteBuffer m_stringBuffer;
    int m_depth = 0;
    bool m_defaultDoubleCharacters = true;
    Code m_failure = Code::DictionaryNotStarted;
};
