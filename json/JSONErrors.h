#pragma once

#include "platform/base/Error.h"

#include <QString>

// The reader's errors in one place: the two domains, the scanner's codes
// grouped by construct, and their fixed messages.
namespace JSONErrors {

inline const QString scannerDomain = QStringLiteral("CJSONScannerErrorDomain");
inline const QString deserializerDomain = QStringLiteral("CJSONDeserializerErrorDomain");

enum class ScannerCode : int {
    // dictionary
    DictionaryNotStarted = -1,
    DictionaryKey = -2,
    DictionaryColon = -3,
    DictionaryValue = -4,
    DictionaryComma = -5,
    DictionaryNotTerminated = -6,
    // array
    ArrayNotStarted = -7,
    ArrayValue = -8,
    ArrayComma = -9,
    ArrayNotTerminated = -10,
    // string
    StringNotStarted = -11,
    // A \u escape without four hexadecimal digits, or bytes that are not
    // valid UTF-8.
    StringUnicode = -12,
    StringEscape = -13,
    // The data ended inside the string.
    StringNotTerminated = -15,
    // number
    Number = -14,
};

QString message(ScannerCode code);

// The scanner's error object: its domain, the code and its message.
Error scannerError(ScannerCode code);

// The deserializer's one error (no data to read): its domain, code -1 and no
// message.
Error deserializerError();

} // namespace JSONErrors
