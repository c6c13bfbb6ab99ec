#pragma once

#include "JSONObjectNode.h"
#include "JSONSlot.h"
#include "JSONStringNode.h"

#include <QVarLengthArray>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <vector>

class JSONArena;

// Builds the values of one parse into an arena, kept apart from the byte
// scanning. Containers are built on scratch stacks (elements and entries of
// every open container, innermost last) and copied into the arena in one
// piece when they close, so a node is allocated exactly once. Keys are
// interned: every occurrence of the same key in a parse shares one node,
// which makes duplicate detection a pointer comparison and keeps repeated
// keys from costing memory.
class JSONBuilder {
public:
    JSONBuilder();
    ~JSONBuilder();
    JSONBuilder(const JSONBuilder&) = delete;
    JSONBuilder& operator=(const JSONBuilder&) = delete;

    // Starts a parse of about inputBytes bytes into a fresh arena.
    void begin(size_t inputBytes);
    // The arena of the current parse (owned by the builder until the end).
    JSONArena* arena() const { return m_arena; }
    // Ends the parse: the caller takes the builder's reference to the arena.
    JSONArena* finish();

    JSONSlot string(const char* bytes, size_t length);
    const JSONStringNode* key(const char* bytes, size_t length)
    {
        // Documents repeat a few keys over and over: a small cache, found by
        // length and end bytes, answers most of them without hashing.
        RecentKey& recent = m_recentKeys[recentKeySlot(bytes, length)];
        if (recent.parse == m_parse && recent.node->hasBytes(bytes, length))
            return recent.node;
        recent = { internedKey(bytes, length), m_parse };
        return recent.node;
    }

    // Arrays: elements go on the scratch stack above the array's mark.
    size_t arrayMark() const { return size_t(m_elements.size()); }
    void appendElement(JSONSlot value) { m_elements.push_back(value); }
    JSONSlot finishArray(size_t mark);
    void dropArray(size_t mark) { m_elements.resize(qsizetype(mark)); }

    // Objects: entries go on the scratch stack above the frame's base. A
    // later duplicate key replaces the value in place; an absent value
    // removes the key (a later pair with that key then goes to the end).
    struct ObjectFrame {
        size_t base = 0;
        size_t removed = 0;
        int indexLevel = -1; // the duplicate index in use, for large objects
        quint64 keyBits = 0; // one bit per key hash seen: most keys are new
    };
    ObjectFrame beginObject() const { return ObjectFrame { size_t(m_entries.size()), 0, -1, 0 }; }
    void setValue(ObjectFrame& frame, const JSONStringNode* key, JSONSlot value);
    JSONSlot finishObject(ObjectFrame& frame);
    void dropObject(ObjectFrame& frame);

private:
    // Up to this many entries, duplicates are found by a linear scan.
    static constexpr size_t linearDuplicateLimit = 32;

    void buildDuplicateIndex(ObjectFrame& frame);
    void releaseDuplicateIndex(ObjectFrame& frame);
    std::vector<quint32>& duplicateIndex(const ObjectFrame& frame) { return m_duplicateIndexes[size_t(frame.indexLevel)]; }
    static void insertIntoIndex(std::vector<quint32>& index, const JSONStringNode* key, quint32 position);
    static size_t recentKeySlot(const char* bytes, size_t length)
    {
        if (length == 0)
            return 0;
        const quint32 first = static_cast<unsigned char>(bytes[0]);
        const quint32 last = static_cast<unsigned char>(bytes[length - 1]);
        const quint32 mixed = (first | (last << 8) | (quint32(length) << 16)) * 0x9E3779B1u;
        return mixed >> (32 - recentKeyBits);
    }
    const JSONStringNode* internedKey(const char* bytes, size_t length);
    void growKeyTable();

    JSONArena* m_arena = nullptr;
    // Scratch storage lives inline (the builder sits in the scanner on the
    // stack), so that a typical reply costs no allocation beyond its arena.
    QVarLengthArray<JSONSlot, 128> m_elements;
    QVarLengthArray<JSONObjectNode::Entry, 64> m_entries;
    // Per open large object: positions + 1 of its entries by key hash.
    std::vector<std::vector<quint32>> m_duplicateIndexes;
    size_t m_duplicateIndexesInUse = 0;
    // The interned keys of this parse, open addressing by hash.
    QVarLengthArray<const JSONStringNode*, 64> m_keyTable;
    size_t m_keyCount = 0;
    // Keys met lately, by recentKeySlot; an entry counts only within the
    // parse that made it.
    struct RecentKey {
        const JSONStringNode* node = nullptr;
        quint64 parse = 0;
    };
    static constexpr int recentKeyBits = 8;
    std::array<RecentKey, size_t(1) << recentKeyBits> m_recentKeys {};
    quint64 m_parse = 0;
};
