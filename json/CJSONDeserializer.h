#pragma once

#include "CDeserializerProtocol.h"

class CJSONScanner;

// The entry point the rest of the system reads JSON with. Stateless; any
// thread may use its own or a shared one.
//
// Neither operation looks at what follows the value: trailing bytes are
// ignored. Null or empty data gives the error "CJSONDeserializerErrorDomain"
// -1 (without message) and nothing.
class CJSONDeserializer : public CDeserializerProtocol {
public:
    static CJSONDeserializer deserializer() { return {}; }

    // An object that starts at the very first byte (no white space before
    // it); on failure nothing and the scanner's error.
    std::optional<JSONValue> deserializeAsDictionary(const QByteArray& data, Error* error = nullptr) const override;

    // Any value after optional white space. Text that names no value (say
    // "xyz") gives nothing and no error.
    std::optional<JSONValue> deserialize(const QByteArray& data, Error* error = nullptr) const;

private:
    using ScanOperation = bool (CJSONScanner::*)(std::optional<JSONValue>*, Error*);
    static std::optional<JSONValue> scan(const QByteArray& data, ScanOperation operation, Error* error);
};
