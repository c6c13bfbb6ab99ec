/*
 * Collects the values of one parse into the builder's arena. begin makes a fresh arena and resets
 * the scratch state, the scanner adds values while it walks the text, and finish hands the arena
 * over. A later begin or the destructor releases any arena that was not taken. Arrays and objects
 * grow on the m_elements and m_entries stacks above a mark or frame base, and each is copied into
 * a single arena node when it closes. Keys are interned in an open-addressing table. Objects find
 * duplicate keys with a 64-bit filter and a linear scan, and switch to a per-frame hash index once
 * they grow large.
 */
#include "JSONBuilder.h"

#include "JSONArena.h"
#include "JSONArrayNode.h"

#include <algorithm>
#include <bit>
#include <cstring>

JSONBuilder::JSONBuilder()
{
    // Probing masks with size - 1, so the key table must always be a power of two in size.
    m_keyTable.resize(64);
    std::fill(m_keyTable.begin(), m_keyTable.end(), nullptr);
}

JSONBuilder::~JSONBuilder()
{
    // Does nothing once finish has taken the arena, because m_arena is then null.
    JSONArena::release(m_arena);
}

void JSONBuilder::begin(size_t inputBytes)
{
    JSONArena::release(m_arena);
    // A parsed document takes about as many bytes as its text; a first chunk
    // of that size makes a typical reply a single allocation.
    m_arena = JSONArena::create(std::clamp<size_t>(inputBytes + inputBytes / 2, 256, size_t(1) << 20));
    m_elements.clear();
    m_entries.clear();
    // Every frame of an earlier parse is gone, so all duplicate-index levels are free again, and
    // their vectors keep their capacity.
    m_duplicateIndexesInUse = 0;
    // Entries of earlier parses point into freed arenas: the new number
    // retires them all at once.
    ++m_parse;
    // Refilling the table is skipped when the last parse interned no keys.
    if (m_keyCount > 0) {
        std::fill(m_keyTable.begin(), m_keyTable.end(), nullptr);
        m_keyCount = 0;
    }
}

JSONArena* JSONBuilder::finish()
{
    JSONArena* arena = m_arena;
    m_arena = nullptr;
    return arena;
}

JSONSlot JSONBuilder::string(const char* bytes, size_t length)
{
    // Every empty string shares one static node and costs no arena memory.
    if (length == 0)
        return JSONSlot::string(&JSONStringNode::empty);
    return JSONSlot::string(JSONStringNode::create(m_arena, bytes, length, 0));
}

const JSONStringNode* JSONBuilder::internedKey(const char* bytes, size_t length)
{
    const quint32 hash = JSONStringNode::hashBytes(bytes, length);
    const size_t mask = size_t(m_keyTable.size()) - 1;
    size_t probe = hash & mask;
    // The table is kept at most half full, so the probe always reaches an empty slot and the loop
    // ends.
    for (; m_keyTable[probe]; probe = (probe + 1) & mask) {
        if (m_keyTable[probe]->matches(bytes, length, hash))
            return m_keyTable[probe];
    }
    const JSONStringNode* node = JSONStringNode::create(m_arena, bytes, length, hash);
    m_keyTable[probe] = node;
    // For example, in a 64-slot table the 33rd key makes 33*2 > 64, so the table grows to 128.
    if (++m_keyCount * 2 > size_t(m_keyTable.size()))
        growKeyTable();
    return node;
}

void JSONBuilder::growKeyTable()
{
    // The old slots are copied out first because resizing and clearing reuse the same storage.
    const std::vector<const JSONStringNode*> old(m_keyTable.begin(), m_keyTable.end());
    m_keyTable.resize(m_keyTable.size() * 2);
    std::fill(m_keyTable.begin(), m_keyTable.end(), nullptr);
    const size_t mask = m_keyTable.size() - 1;
    for (const JSONStringNode* node : old) {
        if (!node)
            continue;
        // Nodes go back in by their stored hash, so no key bytes are hashed again.
        size_t probe = node->hash & mask;
        while (m_keyTable[probe])
            probe = (probe + 1) & mask;
        m_keyTable[probe] = node;
    }
}

JSONSlot JSONBuilder::finishArray(size_t mark)
{
    const size_t count = m_elements.size() - mark;
    if (count == 0)
        return JSONSlot::array(&JSONArrayNode::empty);
    auto* node = static_cast<JSONArrayNode*>(m_arena->allocate(JSONArrayNode::bytesFor(count)));
    node->count = quint32(count);
    node->unused = 0;
    // The elements move from the top of the scratch stack into the node, and are then popped off
    // so that the enclosing container's elements lie on top.
    std::memcpy(const_cast<JSONSlot*>(node->elements()), m_elements.data() + mark, count * sizeof(JSONSlot));
    m_elements.resize(qsizetype(mark));
    return JSONSlot::array(node);
}

void JSONBuilder::setValue(ObjectFrame& frame, const JSONStringNode* key, JSONSlot value)
{
    const size_t count = m_entries.size() - frame.base;
    // The count includes removed entries, so a frame switches to an index once it holds 32 entries
    // of any kind.
    if (frame.indexLevel < 0 && count >= linearDuplicateLimit)
        buildDuplicateIndex(frame);
    if (frame.indexLevel < 0) {
        // A clear bit for hash & 63 proves the key has not been seen in this frame, so the value
        // is appended without a scan. For example, a hash of 0x47 uses bit 7.
        const quint64 keyBit = quint64(1) << (key->hash & 63);
        if (!(frame.keyBits & keyBit)) {
            frame.keyBits |= keyBit;
            // Removing a key that was never set does nothing. Its bit stays set, which only costs
            // a scan later.
            if (!value.isAbsent())
                m_entries.push_back({ key, value });
            return;
        }
        JSONObjectNode::Entry* entries = m_entries.data() + frame.base;
        // The scan skips removed entries, so a key that comes back is appended at the end.
        for (size_t i = 0; i < count; ++i) {
            if (entries[i].key == key && !entries[i].value.isAbsent()) {
                // A removal leaves the entry in place with an absent value, and the count lets
                // finishObject leave it out.
                frame.removed += value.isAbsent();
                entries[i].value = value;
                return;
            }
        }
        if (!value.isAbsent())
            m_entries.push_back({ key, value });
        return;
    }
    // Index slots hold a position + 1, so a zero marks an empty slot.
    std::vector<quint32>& index = duplicateIndex(frame);
    const size_t mask = index.size() - 1;
    for (size_t probe = key->hash & mask; index[probe]; probe = (probe + 1) & mask) {
        JSONObjectNode::Entry& entry = m_entries[frame.base + index[probe] - 1];
        if (entry.key != key)
            continue;
        if (!entry.value.isAbsent()) {
            frame.removed += value.isAbsent();
            entry.value = value;
        } else if (!value.isAbsent()) {
            // The key was removed earlier: it comes back at the end.
            index[probe] = quint32(m_entries.size() - frame.base + 1);
            m_entries.push_back({ key, value });
        }
        return;
    }
    if (value.isAbsent())
        return;
    m_entries.push_back({ key, value });
    // The index is kept at most half full. For example, a frame switches at 32 entries with 128
    // slots; when the 65th entry arrives, 65*2 > 128, and the index is rebuilt with bit_ceil(260)
    // = 512 slots.
    if ((m_entries.size() - frame.base) * 2 > index.size())
        buildDuplicateIndex(frame);
    else
        insertIntoIndex(index, key, quint32(m_entries.size() - frame.base));
}

void JSONBuilder::buildDuplicateIndex(ObjectFrame& frame)
{
    if (frame.indexLevel < 0) {
        // A frame's first index takes the next level. Its vector is reused from earlier frames and
        // keeps its capacity.
        frame.indexLevel = int(m_duplicateIndexesInUse++);
        if (m_duplicateIndexes.size() < m_duplicateIndexesInUse)
            m_duplicateIndexes.resize(m_duplicateIndexesInUse);
    }
    const size_t count = m_entries.size() - frame.base;
    std::vector<quint32>& index = duplicateIndex(frame);
    // Four slots per entry leaves the fresh index at most a quarter full.
    index.assign(std::bit_ceil(count * 4), 0);
    // Removed entries stay out of the index; a key can have only one live
    // entry, and a tombstone's key, if it comes back, is appended anew.
    for (size_t i = 0; i < count; ++i) {
        const JSONObjectNode::Entry& entry = m_entries[frame.base + i];
        if (!entry.value.isAbsent())
            insertIntoIndex(index, entry.key, quint32(i + 1));
    }
}

void JSONBuilder::insertIntoIndex(std::vector<quint32>& index, const JSONStringNode* key, quint32 position)
{
    const size_t mask = index.size() - 1;
    size_t probe = key->hash & mask;
    while (index[probe])
        probe = (probe + 1) & mask;
    index[probe] = position;
}

void JSONBuilder::releaseDuplicateIndex(ObjectFrame& frame)
{
    if (frame.indexLevel >= 0) {
        // Frames close innermost first, so levels are handed out as a stack.
        Q_ASSERT(size_t(frame.indexLevel) + 1 == m_duplicateIndexesInUse);
        --m_duplicateIndexesInUse;
        frame.indexLevel = -1;
    }
}

JSONSlot JSONBuilder::finishObject(ObjectFrame& frame)
{
    releaseDuplicateIndex(frame);
    const size_t total = m_entries.size() - frame.base;
    // Only live entries go into the node; removed ones were counted in frame.removed.
    const size_t count = total - frame.removed;
    // When an object is empty, or every one of its keys was removed, it shares the static empty
    // node, and its scratch entries are discarded.
    if (count == 0) {
        m_entries.resize(qsizetype(frame.base));
        return JSONSlot::object(&JSONObjectNode::empty);
    }
    // indexSlotsFor may return zero. The node then gets no lookup index, and its mask is 0.
    const quint32 indexSlots = JSONObjectNode::indexSlotsFor(count);
    auto* node = static_cast<JSONObjectNode*>(m_arena->allocate(JSONObjectNode::bytesFor(count, indexSlots)));
    node->count = quint32(count);
    node->indexMask = indexSlots ? indexSlots - 1 : 0;
    auto* entries = const_cast<JSONObjectNode::Entry*>(node->entries());
    const JSONObjectNode::Entry* source = m_entries.data() + frame.base;
    // Without removals the entries are copied in one piece. Otherwise copy_if skips the absent
    // values and keeps the order of the live ones.
    if (frame.removed == 0) {
        std::memcpy(entries, source, count * sizeof(JSONObjectNode::Entry));
    } else {
        std::copy_if(source, source + total, entries, [](const JSONObjectNode::Entry& entry) { return !entry.value.isAbsent(); });
    }
    if (indexSlots)
        JSONObjectNode::buildIndex(node);
    m_entries.resize(qsizetype(frame.base));
    return JSONSlot::object(node);
}

void JSONBuilder::dropObject(ObjectFrame& frame)
{
    // Abandons an unfinished object without allocating: its index level is freed and its scratch
    // entries are popped.
    releaseDuplicateIndex(frame);
    m_entries.resize(qsizetype(frame.base));
}
