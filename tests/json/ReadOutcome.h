#pragma once

#include "json/CJSONDeserializer.h"
#include "json/CJSONSerializer.h"
#include "json/JSONValue.h"

#include "platform/base/Error.h"

#include <QByteArray>

#include <optional>
#include <ostream>
#include <string>

// What a read gives, as one comparable line: the value as the serializer
// writes it, "nothing", or "error <code>" (domain and message are checked
// where they matter).
inline std::string outcome(const std::optional<JSONValue>& value, const Error& error)
{
    if (value)
        return CJSONSerializer().serializeObject(*value).toStdString();
    if (error.domain().isEmpty())
        return "nothing";
    return "error " + std::to_string(error.code());
}

inline std::string readValue(const QByteArray& data)
{
    Error error;
    const std::optional<JSONValue> value = CJSONDeserializer().deserialize(data, &error);
    return outcome(value, error);
}

inline std::string readDictionary(const QByteArray& data)
{
    Error error;
    const std::optional<JSONValue> value = CJSONDeserializer().deserializeAsDictionary(data, &error);
    return outcome(value, error);
}

inline void PrintTo(const JSONValue& value, std::ostream* out)
{
    *out << CJSONSerializer().serializeObject(value).toStdString();
}
