#pragma once

#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <vector>

// The memory of a set of JSON values: nodes are carved out of large chunks
// and freed all at once when the last value that uses them goes away. One
// parse fills one arena; a builder makes one per container or string.
//
// An arena may depend on other arenas (a built array that holds values read
// earlier); it keeps them alive. Releasing runs without recursion, so a long
// chain of arenas cannot overflow the stack.
//
// Reference counting is atomic: values may be handed to another thread. The
// nodes themselves are written by one thread while it builds them and only
// read afterwards.
class JSONArena {
public:
    // A new arena with one reference, whose first chunk holds at least
    // firstChunkBytes.
    static JSONArena* create(size_t firstChunkBytes);

    static void retain(JSONArena* arena)
    {
        if (arena)
            arena->m_references.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(JSONArena* arena);

    // Eight-byte aligned storage for a node; lives as long as the arena.
    void* allocate(size_t bytes)
    {
        bytes = (bytes + 7) & ~size_t(7);
        if (size_t(m_limit - m_cursor) >= bytes) {
            char* result = m_cursor;
            m_cursor += bytes;
            return result;
        }
        return allocateInNewChunk(bytes);
    }

    // Keeps the given arenas alive for as long as this arena lives
    // (duplicates, null and this arena itself are ignored).
    void addDependencies(std::vector<JSONArena*> arenas);

    JSONArena(const JSONArena&) = delete;
    JSONArena& operator=(const JSONArena&) = delete;

private:
    struct Chunk {
        Chunk* next;
    };

    JSONArena(char* cursor, char* limit, size_t nextChunkBytes);
    ~JSONArena();
    void* allocateInNewChunk(size_t bytes);
    static void checkAddress(quintptr end);

    std::atomic<quint32> m_references { 1 };
    char* m_cursor;
    char* m_limit;
    size_t m_nextChunkBytes;
    Chunk* m_chunks = nullptr;
    std::vector<JSONArena*> m_dependencies;
};
