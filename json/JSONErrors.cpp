/*
 * Turns the scanner's error codes into Error objects that carry the scanner domain, the code's
 * integer value and a fixed English message. It also builds the deserializer's single error in its
 * own domain. message is the lookup that scannerError uses, and callers that need only the text
 * may call it directly.
 */
#include "JSONErrors.h"

namespace JSONErrors {

QString message(ScannerCode code)
{
    // Each enumerator has a case. ArrayComma shares the text of ArrayNotTerminated, so both codes
    // read as a missing ']'.
    switch (code) {
    case ScannerCode::DictionaryNotStarted:
        return QStringLiteral("Could not scan dictionary. Dictionary that does not start with '{' character.");
    case ScannerCode::DictionaryKey:
        return QStringLiteral("Could not scan dictionary. Failed to scan a key.");
    case ScannerCode::DictionaryColon:
        return QStringLiteral("Could not scan dictionary. Key was not terminated with a ':' character.");
    case ScannerCode::DictionaryValue:
        return QStringLiteral("Could not scan dictionary. Failed to scan a value.");
    case ScannerCode::DictionaryComma:
        return QStringLiteral("Could not scan dictionary. Key value pairs not delimited with a ',' character.");
    case ScannerCode::DictionaryNotTerminated:
        return QStringLiteral("Could not scan dictionary. Dictionary not terminated by a '}' character.");
    case ScannerCode::ArrayNotStarted:
        return QStringLiteral("Could not scan array. Array not started by a '[' character.");
    case ScannerCode::ArrayValue:
        return QStringLiteral("Could not scan array. Could not scan a value.");
    case ScannerCode::ArrayComma:
    case ScannerCode::ArrayNotTerminated:
        return QStringLiteral("Could not scan array. Array not terminated by a ']' character.");
    case ScannerCode::StringNotStarted:
        return QStringLiteral("Could not scan string constant. String not started by a '\"' character.");
    case ScannerCode::StringUnicode:
        return QStringLiteral("Could not scan string constant. Unicode character could not be decoded.");
    case ScannerCode::StringEscape:
        return QStringLiteral("Could not scan string constant. Unknown escape code.");
    case ScannerCode::StringNotTerminated:
        return QStringLiteral("Could not scan string constant. String not terminated by a '\"' character.");
    case ScannerCode::Number:
        return QStringLiteral("Could not scan number constant.");
    }
    // Reached only for an int cast to ScannerCode that matches no enumerator; the message is then
    // an empty string.
    return {};
}

Error scannerError(ScannerCode code)
{
    // The code is stored as its negative int value, for example Number gives -14.
    return Error(scannerDomain, int(code), message(code));
}

Error deserializerError()
{
    return Error(deserializerDomain, -1);
}

} // namespace JSONErrors
