#pragma once

#include "JSONSlot.h"
#include "JSONValue.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string_view>

// Writes JSON text into a growing UTF-16 buffer, for CJSONSerializer: the
// escaping of strings, the text of numbers and an iterative walk over stored
// values (so the nesting of a value never deepens the stack).
class JSONWriter {
public:
    JSONWriter();

    // A value with everything inside it.
    void writeValue(const JSONValue& value) { writeValue(value.slot()); }
    void writeValue(JSONSlot value);
    void writeString(QStringView text);
    // A string stored as WTF-8.
    void writeString(const char* bytes, size_t length);
    // Null for NaN (JSON has no text for it).
    void writeNumber(double value);
    void writeInteger(long long value);
    void writeInteger(unsigned long long value);
    void writeAscii(std::string_view text);
    void writeCharacter(char16_t character)
    {
        reserve(1);
        *m_cursor++ = character;
    }

    QString take();

private:
    void reserve(size_t units)
    {
        if (size_t(m_limit - m_cursor) < units)
            grow(units);
    }
    void grow(size_t units);
    void writeEscapedUnit(char16_t unit);
    void writeEscape(char letter, char16_t unit);

    QString m_text;
    char16_t* m_cursor = nullptr;
    char16_t* m_limit = nullptr;
};
