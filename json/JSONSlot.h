#pragma once

#include <QtGlobal>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

// The storage of JSON values, private to json/. JSONValue is the public
// handle; the reader, the builders and the writer work on slots and nodes.
//
// A value is one 64-bit slot. A number is kept as its own bits. Every other
// kind uses bit patterns that no stored number has: the top 16 bits hold a
// tag from the negative quiet-NaN range and the low 48 bits a node pointer.
// Numbers that are NaN are stored as the one canonical positive quiet NaN,
// which keeps the tag range free. Arrays and objects thus hold 8 bytes per
// value and numbers need no node.
//
// Nodes live in a JSONArena and are never changed once built.

struct JSONStringNode;
struct JSONArrayNode;
struct JSONObjectNode;

class JSONSlot {
public:
    enum class Tag : quint64 {
        Null = 0xFFF9,
        False,
        True,
        String,
        Array,
        Object,
        // Only the reader and builders use it: "no value here" (a value scan
        // that named nothing, a removed dictionary entry). Never stored in a
        // finished node.
        Absent,
    };

    constexpr JSONSlot()
        : m_bits(tagBits(Tag::Null))
    {
    }

    static JSONSlot null() { return JSONSlot(tagBits(Tag::Null)); }
    static JSONSlot absent() { return JSONSlot(tagBits(Tag::Absent)); }
    static JSONSlot boolean(bool value) { return JSONSlot(tagBits(value ? Tag::True : Tag::False)); }
    static JSONSlot number(double value)
    {
        return JSONSlot(std::isnan(value) ? canonicalNaN : std::bit_cast<quint64>(value));
    }
    static JSONSlot string(const JSONStringNode* node) { return pointer(Tag::String, node); }
    static JSONSlot array(const JSONArrayNode* node) { return pointer(Tag::Array, node); }
    static JSONSlot object(const JSONObjectNode* node) { return pointer(Tag::Object, node); }

    bool isNumber() const { return (m_bits >> 48) < quint64(Tag::Null); }
    bool hasTag(Tag tag) const { return (m_bits >> 48) == quint64(tag); }
    Tag tag() const { return Tag(m_bits >> 48); }
    bool isAbsent() const { return hasTag(Tag::Absent); }

    double number() const { return std::bit_cast<double>(m_bits); }
    bool boolean() const { return hasTag(Tag::True); }
    const JSONStringNode* string() const { return static_cast<const JSONStringNode*>(payload()); }
    const JSONArrayNode* array() const { return static_cast<const JSONArrayNode*>(payload()); }
    const JSONObjectNode* object() const { return static_cast<const JSONObjectNode*>(payload()); }

    quint64 bits() const { return m_bits; }
    bool operator==(const JSONSlot&) const = default;

private:
    static constexpr quint64 canonicalNaN = 0x7FF8000000000000ull;
    static constexpr quint64 payloadMask = (quint64(1) << 48) - 1;

    explicit constexpr JSONSlot(quint64 bits)
        : m_bits(bits)
    {
    }
    static constexpr quint64 tagBits(Tag tag) { return quint64(tag) << 48; }
    static JSONSlot pointer(Tag tag, const void* node)
    {
        const auto address = reinterpret_cast<quintptr>(node);
        Q_ASSERT((address & ~payloadMask) == 0); // the arena only hands out such addresses
        return JSONSlot(tagBits(tag) | address);
    }
    const void* payload() const { return reinterpret_cast<const void*>(quintptr(m_bits & payloadMask)); }

    quint64 m_bits;
};
