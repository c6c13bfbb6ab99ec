#pragma once

#include "JSONValue.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <type_traits>

// Writes values as compact JSON text: no white space anywhere, object keys
// in their stored order. Stateless; any thread may use its own or a shared
// one.
//
// Strings: backslash, double quote and slash are escaped with a backslash,
// and backspace, form feed, line feed, carriage return and tab as \b \f \n
// \r \t. Nothing else is escaped (other control characters and non-ASCII
// text go out as they are), except two that would break the text, written
// as \u escapes: a lone surrogate, which has no UTF-8 form, and the zero
// character, which ends the text for C-string readers and, near the start,
// makes it look like UTF-16 or UTF-32 to JSON readers (ours included).
//
// Numbers: integral values below 10^16 as integers (3, -7, 1000), others in
// the shortest form that reads back as the same double (0.1, 1.5e-7, 1e21),
// never with a plus sign. JSON has no infinities or NaN: an infinity is
// written as 1e999 or -1e999 (which JSON readers, ours included, read back as
// that infinity) and NaN as null. Booleans: true and false.
//
// Objects that cannot be written raise an Exception named
// Exception::genericName, which the serializer does not catch: an object of
// an unsupported type ("Cannot serialize data of type 'QDateTime'"), and an
// object an operation cannot write ("Could not serialize object '...'"):
// raw data that is not UTF-8, or a value of the wrong kind handed to a typed
// operation.
class CJSONSerializer {
public:
    static CJSONSerializer serializer() { return {}; }

    QString serializeObject(const JSONValue& object) const;
    // Raw data: its bytes as UTF-8 text, written as a string.
    QString serializeObject(const QByteArray& data) const;
    // Values built with Qt types: null (std::nullptr_t), bool, numbers (a
    // char-sized number 0 or 1 is a boolean, as the platform stores them),
    // QString, QByteArray (raw data), QStringList, QVariantList, QVariantMap,
    // QVariantHash and JSONValue, nested as deep as the caller built them.
    // Any other type raises.
    QString serializeObject(const QVariant& object) const;
    // Any other object goes through QVariant, so unsupported types raise.
    template <typename Object>
        requires(!std::is_same_v<Object, JSONValue> && !std::is_same_v<Object, QVariant>
            && !std::is_same_v<Object, QByteArray>)
    QString serializeObject(const Object& object) const
    {
        return serializeObject(QVariant::fromValue(object));
    }

    QString serializeNull() const;
    // A number or a boolean.
    QString serializeNumber(const JSONValue& number) const;
    QString serializeString(QStringView text) const;
    QString serializeArray(const JSONValue& array) const;
    QString serializeArray(const QVariantList& array) const;
    QString serializeDictionary(const JSONValue& dictionary) const;
    QString serializeDictionary(const QVariantMap& dictionary) const;
    QString serializeDictionary(const QVariantHash& dictionary) const;
};
