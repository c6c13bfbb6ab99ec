/*
 * Both entry points share scan. It refuses empty data up front, and otherwise runs one
 * CJSONScanner operation, chosen by member pointer, on a new scanner made for each call.
 */
#include "CJSONDeserializer.h"

#include "CJSONScanner.h"
#include "JSONErrors.h"

std::optional<JSONValue> CJSONDeserializer::deserializeAsDictionary(const QByteArray& data, Error* error) const
{
    return scan(data, &CJSONScanner::scanJSONDictionary, error);
}

std::optional<JSONValue> CJSONDeserializer::deserialize(const QByteArray& data, Error* error) const
{
    return scan(data, &CJSONScanner::scanJSONObject, error);
}

std::optional<JSONValue> CJSONDeserializer::scan(const QByteArray& data, ScanOperation operation, Error* error)
{
    if (data.isEmpty()) {
        if (error)
            *error = JSONErrors::deserializerError();
        return std::nullopt;
    }
    CJSONScanner scanner;
    scanner.setData(data);
    std::optional<JSONValue> value;
    (scanner.*operation)(&value, error);
    return value;
}
