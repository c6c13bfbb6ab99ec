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

    // Shared nodes for empty containers and the empty string.
    static const JSONStringNode emptyString;
    static const JSONArrayNode emptyArray;
    static const JSONObjectNode emptyObject;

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

// A string: its bytes in WTF-8 (UTF-8 that may also hold a lone surrogate
// as its three-byte form; a surrogate pair is always the four-byte form, so
// the bytes map one to one onto UTF-16 code-unit sequences). Object keys
// carry the hash of their bytes; other strings carry 0.
struct JSONStringNode {
    quint32 length;
    quint32 hash;

    const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
    static constexpr size_t bytesFor(size_t length) { return sizeof(JSONStringNode) + length; }
};

struct JSONArrayNode {
    quint32 count;
    quint32 unused;

    const JSONSlot* elements() const { return reinterpret_cast<const JSONSlot*>(this + 1); }
    static constexpr size_t bytesFor(size_t count) { return sizeof(JSONArrayNode) + count * sizeof(JSONSlot); }
};

struct JSONObjectEntry {
    const JSONStringNode* key;
    JSONSlot value;
};

// An object: its entries in insertion order, followed (for objects with more
// than linearLookupLimit entries) by an open-addressing index of entry
// positions + 1, indexMask + 1 slots long, probed linearly from the key's hash.
struct JSONObjectNode {
    static constexpr quint32 linearLookupLimit = 8;

    quint32 count;
    quint32 indexMask; // 0: no index

    const JSONObjectEntry* entries() const { return reinterpret_cast<const JSONObjectEntry*>(this + 1); }
    const quint32* index() const { return reinterpret_cast<const quint32*>(entries() + count); }
    static size_t bytesFor(size_t count, size_t indexSlots)
    {
        return sizeof(JSONObjectNode) + count * sizeof(JSONObjectEntry) + indexSlots * sizeof(quint32);
    }
    static quint32 indexSlotsFor(size_t count)
    {
        return count > linearLookupLimit ? std::bit_ceil(quint32(count * 2)) : 0;
    }

    // The entry for the key with these bytes and hash, or nullptr.
    const JSONObjectEntry* find(const char* key, size_t length, quint32 hash) const
    {
        const JSONObjectEntry* all = entries();
        if (indexMask == 0) {
            for (quint32 i = 0; i < count; ++i) {
                if (matches(all[i].key, key, length, hash))
                    return &all[i];
            }
            return nullptr;
        }
        for (quint32 probe = hash & indexMask;; probe = (probe + 1) & indexMask) {
            const quint32 position = index()[probe];
            if (position == 0)
                return nullptr;
            if (matches(all[position - 1].key, key, length, hash))
                return &all[position - 1];
        }
    }

    static bool matches(const JSONStringNode* node, const char* key, size_t length, quint32 hash)
    {
        if (node->hash != hash || node->length != length)
            return false;
        // Keys are short: a loop beats a call to memcmp.
        if (length > 16)
            return std::memcmp(node->bytes(), key, length) == 0;
        const char* bytes = node->bytes();
        for (size_t i = 0; i < length; ++i) {
            if (bytes[i] != key[i])
                return false;
        }
        return true;
    }
};

inline const JSONStringNode JSONSlot::emptyString {};
inline const JSONArrayNode JSONSlot::emptyArray {};
inline const JSONObjectNode JSONSlot::emptyObject {};

// Copies a few bytes with fixed-size moves instead of a call.
inline void copyBytes(char* to, const char* from, size_t length)
{
    if (length >= 16) {
        std::memcpy(to, from, length);
    } else if (length >= 8) {
        quint64 head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + length - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + length - 8, &tail, 8);
    } else if (length >= 4) {
        quint32 head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + length - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + length - 4, &tail, 4);
    } else {
        for (size_t i = 0; i < length; ++i)
            to[i] = from[i];
    }
}

// The seed of jsonKeyHash, random once per process, so that a hostile reply
// cannot be built to make every key collide.
quint64 jsonKeyHashSeed();

// The hash of a key's bytes: eight bytes at a time, each mixed in by a
// multiply, which is plenty for the short keys of real documents.
inline quint32 jsonKeyHash(const char* bytes, size_t length)
{
    static const quint64 seed = jsonKeyHashSeed();
    constexpr quint64 multiplier = 0x9E3779B97F4A7C15ull;
    quint64 hash = seed ^ (length * multiplier);
    while (length >= 8) {
        quint64 word;
        std::memcpy(&word, bytes, 8);
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
        bytes += 8;
        length -= 8;
    }
    if (length > 0) {
        quint64 word = 0;
        copyBytes(reinterpret_cast<char*>(&word), bytes, length); // little-endian: in the bytes' order
        hash = (hash ^ word) * multiplier;
    }
    hash ^= hash >> 32;
    hash *= 0xD6E8FEB86659FD93ull;
    return quint32(hash >> 32);
}
