#include "JSONArena.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t smallestChunk = 256;
constexpr size_t largestGrownChunk = size_t(4) << 20;

size_t alignedHeader(size_t bytes)
{
    return (bytes + 15) & ~size_t(15);
}

} // namespace

JSONArena* JSONArena::create(size_t firstChunkBytes)
{
    // The arena and its first chunk share one allocation: a small document
    // costs a single malloc.
    const size_t header = alignedHeader(sizeof(JSONArena));
    const size_t chunk = (firstChunkBytes + 7) & ~size_t(7);
    char* memory = static_cast<char*>(std::malloc(header + chunk));
    if (!memory)
        throw std::bad_alloc();
    checkAddress(reinterpret_cast<quintptr>(memory) + header + chunk);
    const size_t next = std::clamp(chunk * 2, smallestChunk * 4, largestGrownChunk);
    return new (memory) JSONArena(memory + header, memory + header + chunk, next);
}

JSONArena::JSONArena(char* cursor, char* limit, size_t nextChunkBytes)
    : m_cursor(cursor)
    , m_limit(limit)
    , m_nextChunkBytes(nextChunkBytes)
{
}

JSONArena::~JSONArena()
{
    for (Chunk* chunk = m_chunks; chunk;) {
        Chunk* next = chunk->next;
        std::free(chunk);
        chunk = next;
    }
}

void JSONArena::release(JSONArena* arena)
{
    if (!arena || arena->m_references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Arenas freed by this release are collected in a list instead of being
    // released recursively.
    std::vector<JSONArena*> dying;
    for (JSONArena* current = arena; current;) {
        for (JSONArena* dependency : current->m_dependencies) {
            if (dependency->m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
                dying.push_back(dependency);
        }
        current->~JSONArena();
        std::free(current);
        current = nullptr;
        if (!dying.empty()) {
            current = dying.back();
            dying.pop_back();
        }
    }
}

void JSONArena::addDependencies(std::vector<JSONArena*> arenas)
{
    arenas.insert(arenas.end(), m_dependencies.begin(), m_dependencies.end());
    std::sort(arenas.begin(), arenas.end());
    arenas.erase(std::unique(arenas.begin(), arenas.end()), arenas.end());
    std::erase(arenas, nullptr);
    std::erase(arenas, this);
    for (JSONArena* arena : arenas) {
        if (!std::binary_search(m_dependencies.begin(), m_dependencies.end(), arena))
            retain(arena);
    }
    m_dependencies = std::move(arenas);
}

void* JSONArena::allocateInNewChunk(size_t bytes)
{
    const size_t header = alignedHeader(sizeof(Chunk));
    // A node larger than the chunk we would grow to gets a chunk of its own,
    // and the current chunk stays in use for the nodes that follow.
    const bool ownChunk = bytes > m_nextChunkBytes / 2;
    const size_t chunkBytes = ownChunk ? bytes : m_nextChunkBytes;
    char* memory = static_cast<char*>(std::malloc(header + chunkBytes));
    if (!memory)
        throw std::bad_alloc();
    checkAddress(reinterpret_cast<quintptr>(memory) + header + chunkBytes);
    auto* chunk = reinterpret_cast<Chunk*>(memory);
    chunk->next = m_chunks;
    m_chunks = chunk;
    char* start = memory + header;
    if (!ownChunk) {
        m_cursor = start + bytes;
        m_limit = start + chunkBytes;
        m_nextChunkBytes = std::min(m_nextChunkBytes * 2, largestGrownChunk);
    }
    return start;
}

void JSONArena::checkAddress(quintptr end)
{
    // Slots keep node addresses in 48 bits, which is what user space has on
    // the 64-bit machines we build for.
    if (end >> 48)
        qFatal("JSONArena: memory above the 48-bit address range");
}
