#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstring>

class JSONArena;

// A string in the storage of JSON values (see JSONSlot): its length and
// bytes in WTF-8, that is UTF-8 that may also hold a lone surrogate in its
// three-byte form. A surrogate pair is always the four-byte form, so the
// bytes map one to one onto UTF-16 code-unit sequences. Object keys carry the
// hash of their bytes; other strings carry 0.
struct JSONStringNode {
    quint32 length;
    quint32 hash;

    // The one empty string that needs no arena.
    static const JSONStringNode empty;

    const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
    static constexpr size_t bytesFor(size_t length) { return sizeof(JSONStringNode) + length; }
    // A new string in arena with a copy of the bytes.
    static const JSONStringNode* create(JSONArena* arena, const char* bytes, size_t length, quint32 hash);

    // The hash of a key's bytes: eight bytes at a time, each mixed in by a
    // multiply, which is plenty for the short keys of real documents. Seeded
    // once per process, so that a hostile reply cannot be built to make
    // every key collide.
    static quint32 hashBytes(const char* bytes, size_t length)
    {
        static const quint64 seed = hashSeed();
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
        if (length > 0)
            hash = (hash ^ shortWord(bytes, length)) * multiplier;
        hash ^= hash >> 32;
        hash *= 0xD6E8FEB86659FD93ull;
        return quint32(hash >> 32);
    }

    // Whether this string has the given bytes and hash.
    bool matches(const char* key, size_t keyLength, quint32 keyHash) const
    {
        return hash == keyHash && hasBytes(key, keyLength);
    }
    bool hasBytes(const char* key, size_t keyLength) const
    {
        if (length != keyLength)
            return false;
        // Keys are short: a loop beats a call to memcmp.
        if (keyLength > 16)
            return std::memcmp(bytes(), key, keyLength) == 0;
        const char* own = bytes();
        for (size_t i = 0; i < keyLength; ++i) {
            if (own[i] != key[i])
                return false;
        }
        return true;
    }

    // Copies a few bytes with fixed-size moves instead of a call.
    static void copyBytes(char* to, const char* from, size_t length)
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

private:
    static quint64 hashSeed();

    // The 1 to 7 bytes as a little-endian word, composed from loads (storing
    // them into a word in memory and reading it back would stall).
    static quint64 shortWord(const char* bytes, size_t length)
    {
        if (length >= 4) {
            quint32 head, tail;
            std::memcpy(&head, bytes, 4);
            std::memcpy(&tail, bytes + length - 4, 4);
            return head | (quint64(tail) << (8 * (length - 4)));
        }
        const auto byte = [bytes](size_t i) { return quint64(static_cast<unsigned char>(bytes[i])) << (8 * i); };
        return byte(0) | byte(length / 2) | byte(length - 1);
    }
};

inline const JSONStringNode JSONStringNode::empty {};
