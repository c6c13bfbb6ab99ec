#pragma once

#include "JSONValue.h"

#include "platform/base/Error.h"

#include <QByteArray>

#include <optional>

// What a reader of replies offers: a dictionary from bytes, or nothing and
// an error.
class CDeserializerProtocol {
public:
    virtual ~CDeserializerProtocol() = default;
    virtual std::optional<JSONValue> deserializeAsDictionary(const QByteArray& data, Error* error = nullptr) const = 0;
};
