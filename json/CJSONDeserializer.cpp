#include "CJSONDeserializer.h"

#include "CJSONScanner.h"
#include "JSONErrors.h"

std::optional<JSONValue> CJSONDeserializer::deserializeAsDictionary(const QByteArray& data, Error* error) const
{
    if (data.isEmpty()) {
        if (error)
            *error = JSONErrors::deserializerError();
        return std::nullopt;
    }
    CJSONScanner scanner;
    scanner.setData(data);
    std::optional<JSONValue> value;
    scanner.scanJSONDictionary(&value, error);
    return value;
}

std::optional<JSONValue> CJSONDeserializer::deserialize(const QByteArray& data, Error* error) const
{
    if (data.isEmpty()) {
        if (error)
            *error = JSONErrors::deserializerError();
        return std::nullopt;
    }
    CJSONScanner scanner;
    scanner.setData(data);
    std::optional<JSONValue> value;
    scanner.scanJSONObject(&value, error);
    return value;
}
