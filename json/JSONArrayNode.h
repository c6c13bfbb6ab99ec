#pragma once

#include "JSONSlot.h"

#include <QtGlobal>

#include <cstddef>

// An array in the storage of JSON values (see JSONSlot): its element count,
// followed by the elements' slots.
struct JSONArrayNode {
    quint32 count;
    quint32 unused;

    // The one empty array that needs no arena.
    static const JSONArrayNode empty;

    const JSONSlot* elements() const { return reinterpret_cast<const JSONSlot*>(this + 1); }
    static constexpr size_t bytesFor(size_t count) { return sizeof(JSONArrayNode) + count * sizeof(JSONSlot); }
};

inline const JSONArrayNode JSONArrayNode::empty {};
