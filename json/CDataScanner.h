#pragma once

#include "CharacterSet.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// A forward cursor over an immutable buffer of bytes, with the primitives the
// JSON scanner is built from. It never copies the buffer: it holds a shared
// reference to the caller's bytes and makes a string only for what it hands
// back. A byte is compared with, or looked up as, the character of the same
// code.
//
// Every primitive that fails returns false and leaves the cursor where it
// was. Out arguments are optional: pass nullptr to ignore one. A run handed
// back as a string is decoded as UTF-8; a run that is not valid UTF-8 is
// still taken, and the out argument receives nothing (std::nullopt).
//
// One thread at a time; no global state.
class CDataScanner {
public:
    // The characters a number may be made of: "0123456789eE-." (no plus).
    static constexpr CharacterSet defaultDoubleCharacters = CharacterSet::fromLatin1("0123456789eE-.");

    CDataScanner();
    virtual ~CDataScanner();
    CDataScanner(const CDataScanner&) = delete;
    CDataScanner& operator=(const CDataScanner&) = delete;

    // A new scanner over data, set with setData() (a subclass's own
    // scannerWithData runs its setData).
    static std::unique_ptr<CDataScanner> scannerWithData(const QByteArray& data);

    const QByteArray& data() const { return m_data; }
    // Scans data from its start. Setting the data already held does nothing.
    // Null data (or data beyond 4 GiB, which locations cannot address) leaves
    // the scanner holding nothing, at its end.
    virtual void setData(const QByteArray& data);

    quint32 scanLocation() const { return quint32(m_current - m_start); }
    // Moves the cursor to a location obtained from scanLocation() for the
    // same data (not range-checked beyond staying inside the data).
    void setScanLocation(quint32 location);
    bool isAtEnd() const { return m_current >= m_end; }

    // The byte under the cursor, or 0 at the end.
    char16_t currentCharacter() const { return m_current < m_end ? static_cast<unsigned char>(*m_current) : 0; }
    // Takes the byte under the cursor if it is character.
    bool scanCharacter(char16_t character);
    // Takes and returns the byte under the cursor (0 at the end, not moving).
    char16_t scanCharacter();

    // Takes the bytes of a zero-terminated UTF-8 literal; out receives the
    // literal as a string.
    bool scanUTF8String(const char* literal, std::optional<QString>* out = nullptr);
    // Takes the UTF-8 bytes of text; out receives text itself.
    bool scanString(const QString& text, std::optional<QString>* out = nullptr);
    // Takes a non-empty run of bytes in set.
    bool scanCharactersFromSet(const CharacterSet& set, std::optional<QString>* out = nullptr);
    // Takes the bytes before the first occurrence of text's UTF-8 bytes,
    // leaving the cursor on the match. The search also stops at the first
    // zero byte of the data; empty text matches at the cursor.
    bool scanUpToString(const QString& text, std::optional<QString>* out = nullptr);
    // Takes a non-empty run of bytes not in set (running into the end is
    // fine).
    bool scanUpToCharactersFromSet(const CharacterSet& set, std::optional<QString>* out = nullptr);
    // Takes a run of doubleCharacters() and converts its longest leading
    // decimal number (see NumberText::leadingValue): the run 1.5.2 gives 1.5,
    // a lone minus sign 0.0. Every number is a double.
    bool scanNumber(double* out = nullptr);
    // Skips the C library's white space: space, tab, line feed, vertical tab,
    // form feed and carriage return. Bytes 0x80-0xFF never count (as in the
    // "C" locale, whatever locale the process runs in).
    void skipWhitespace();
    // The bytes from the cursor to the end as text; nothing if they are not
    // valid UTF-8.
    std::optional<QString> remainingString() const;

    const CharacterSet& doubleCharacters() const { return m_doubleCharacters; }
    void setDoubleCharacters(const CharacterSet& characters) { m_doubleCharacters = characters; }

protected:
    static bool isWhitespace(unsigned char byte) { return (byte >= 0x09 && byte <= 0x0D) || byte == 0x20; }

    // The run of bytes from p that are in set.
    static const char* skipSet(const char* p, const char* end, const CharacterSet& set)
    {
        while (p < end && set.containsByte(static_cast<unsigned char>(*p)))
            ++p;
        return p;
    }
    static void storeRun(const char* begin, const char* end, std::optional<QString>* out);

    QByteArray m_data;
    const char* m_start = nullptr;
    const char* m_end = nullptr;
    const char* m_current = nullptr;
    CharacterSet m_doubleCharacters = defaultDoubleCharacters;
};
