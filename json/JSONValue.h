#pragma once

#include "JSONSlot.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>

class JSONArena;

// A JSON value: null, a boolean, a number (a double, also for integral
// text), a string, an array, or an object whose string keys keep the order
// in which they were first inserted.
//
// Values are immutable and cheap to copy: a copy shares the storage of the
// parse or build that made it (one atomic reference count). A value may be
// handed to another thread. Strings hold any UTF-16 code-unit sequence; a
// lone surrogate or a zero unit survives reading and building.
//
// Objects: a later value for a key that is already present replaces the
// value in place (the key keeps its position). Looking up a key is a linear
// scan of precomputed hashes for up to 8 keys and a hash index beyond.
//
// Copying, destroying, comparing and writing a value never recurse on the
// nesting of its containers, however deep a builder nested them.
class JSONValue {
public:
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    JSONValue() = default;
    JSONValue(std::nullptr_t) { }
    JSONValue(bool value)
        : m_slot(JSONSlot::boolean(value))
    {
    }
    template <typename Number>
        requires(std::is_arithmetic_v<Number> && !std::is_same_v<Number, bool>)
    JSONValue(Number value)
        : m_slot(JSONSlot::number(static_cast<double>(value)))
    {
    }
    JSONValue(QStringView text);
    JSONValue(const QString& text)
        : JSONValue(QStringView(text))
    {
    }
    JSONValue(const char16_t* text)
        : JSONValue(QStringView(text))
    {
    }
    // UTF-8 text.
    JSONValue(const char* text);
    // Any other pointer would silently become a boolean.
    JSONValue(const void*) = delete;

    JSONValue(const JSONValue& other);
    JSONValue(JSONValue&& other) noexcept;
    JSONValue& operator=(const JSONValue& other);
    JSONValue& operator=(JSONValue&& other) noexcept;
    ~JSONValue();

    static JSONValue array(const QList<JSONValue>& elements);
    static JSONValue array(std::initializer_list<JSONValue> elements);
    using Member = std::pair<QString, JSONValue>;
    static JSONValue object(const QList<Member>& members);
    static JSONValue object(std::initializer_list<Member> members);

    Kind kind() const;
    bool isNull() const { return m_slot.hasTag(JSONSlot::Tag::Null); }
    bool isBool() const { return m_slot.hasTag(JSONSlot::Tag::True) || m_slot.hasTag(JSONSlot::Tag::False); }
    bool isNumber() const { return m_slot.isNumber(); }
    bool isString() const { return m_slot.hasTag(JSONSlot::Tag::String); }
    bool isArray() const { return m_slot.hasTag(JSONSlot::Tag::Array); }
    bool isObject() const { return m_slot.hasTag(JSONSlot::Tag::Object); }

    // A boolean's value; a number is true when it is not zero; otherwise
    // defaultValue.
    bool toBool(bool defaultValue = false) const;
    // A number's value; a boolean gives 1 or 0; otherwise defaultValue.
    double toDouble(double defaultValue = 0) const;
    // A string's text; otherwise defaultValue.
    QString toString(const QString& defaultValue = {}) const;

    // The element count of an array, the key count of an object, else 0.
    qsizetype size() const;
    // An array's element at index; null when out of range or not an array.
    JSONValue at(qsizetype index) const;
    // An object's value for key; nothing when absent or not an object.
    std::optional<JSONValue> value(QStringView key) const;
    bool contains(QStringView key) const { return value(key).has_value(); }
    // An object's keys in order; empty for other kinds.
    QStringList keys() const;
    // The key and value of an object's entry at index (in key order); an
    // empty key and null when out of range or not an object.
    QString keyAt(qsizetype index) const;
    JSONValue valueAt(qsizetype index) const;

    // Same kind and content. Numbers compare as doubles (0 equals -0) except
    // that NaN equals NaN, so that every value equals itself; objects are
    // equal when they have the same keys with equal values, in any order.
    friend bool operator==(const JSONValue& a, const JSONValue& b);

private:
    friend class CJSONScanner;
    friend class JSONWriter;

    // Takes over one reference to arena.
    static JSONValue adopt(JSONSlot slot, JSONArena* arena);
    JSONValue(JSONSlot slot, JSONArena* arena);
    JSONSlot slot() const { return m_slot; }

    JSONSlot m_slot;
    JSONArena* m_arena = nullptr;
};

Q_DECLARE_METATYPE(JSONValue)
