#pragma once

#include <QString>

#include <optional>

// Percent escapes for text placed into a URL with the ASCII encoding, the way
// the ad component escapes URL paths and query pairs: characters that may
// not stand in a URL (space, quote, per cent sign, angle brackets, braces,
// "#", control characters, ...) become "%" and two upper-case hexadecimal
// digits; letters, digits, "-._~" and the reserved characters
// "!$&'()*+,/:;=?@[]" stay as they are.
class TavoPercentEscapes {
public:
    // Nothing when the text holds a character outside ASCII, which the ASCII
    // encoding cannot represent.
    static std::optional<QString> addingPercentEscapes(const QString& text);
    // The same with the UTF-8 encoding: every byte of a character beyond
    // ASCII is escaped as well ("é" becomes "%C3%A9").
    static QString addingPercentEscapesUTF8(const QString& text);
};
