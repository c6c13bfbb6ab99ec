#pragma once

#include "JSONSlot.h"
#include "JSONStringNode.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstddef>

// An object in the storage of JSON values (see JSONSlot): its entries in
// insertion order, followed (for objects with more than linearLookupLimit
// entries) by an open-addressing index of entry positions + 1, indexMask + 1
// slots long, probed linearly from the key's hash.
struct JSONObjectNode {
    struct Entry {
        const JSONStringNode* key;
        JSONSlot value;
    };

    static constexpr quint32 linearLookupLimit = 8;

    quint32 count;
    quint32 indexMask; // 0: no index

    // The one empty object that needs no arena.
    static const JSONObjectNode empty;

    const Entry* entries() const { return reinterpret_cast<const Entry*>(this + 1); }
    const quint32* index() const { return reinterpret_cast<const quint32*>(entries() + count); }
    static size_t bytesFor(size_t count, size_t indexSlots)
    {
        return sizeof(JSONObjectNode) + count * sizeof(Entry) + indexSlots * sizeof(quint32);
    }
    static quint32 indexSlotsFor(size_t count)
    {
        return count > linearLookupLimit ? std::bit_ceil(quint32(count * 2)) : 0;
    }

    // The entry for the key with these bytes and hash, or nullptr.
    const Entry* find(const char* key, size_t length, quint32 hash) const
    {
        const Entry* all = entries();
        if (indexMask == 0) {
            for (quint32 i = 0; i < count; ++i) {
                if (all[i].key->matches(key, length, hash))
                    return &all[i];
            }
            return nullptr;
        }
        for (quint32 probe = hash & indexMask;; probe = (probe + 1) & indexMask) {
            const quint32 position = index()[probe];
            if (position == 0)
                return nullptr;
            if (all[position - 1].key->matches(key, length, hash))
                return &all[position - 1];
        }
    }

    // Fills the index of a node whose entries are in place.
    static void buildIndex(JSONObjectNode* node)
    {
        auto* index = const_cast<quint32*>(node->index());
        std::fill(index, index + node->indexMask + 1, 0);
        for (quint32 i = 0; i < node->count; ++i) {
            quint32 probe = node->entries()[i].key->hash & node->indexMask;
            while (index[probe])
                probe = (probe + 1) & node->indexMask;
            index[probe] = i + 1;
        }
    }
};

inline const JSONObjectNode JSONObjectNode::empty {};
