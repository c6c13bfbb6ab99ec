/*
 * Replaces the C allocation functions with versions that forward to glibc's __libc_ entry points.
 * While counting is on, they add or subtract each block's malloc_usable_size to an atomic total
 * and raise an atomic peak whenever the total passes it. A measurement is start(), the work,
 * stop(), then peakBytes(). Usable size can exceed the request, so allocator rounding is counted.
 */
#include "HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>

extern "C" {
// Calling these directly avoids recursing into the replacements below.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
void __libc_free(void* memory);
}

namespace {

std::atomic<bool> counting { false };
std::atomic<long long> inUse { 0 };
std::atomic<long long> peak { 0 };

void added(void* memory)
{
    if (!memory || !counting.load(std::memory_order_relaxed))
        return;
    const auto bytes = static_cast<long long>(malloc_usable_size(memory));
    const long long now = inUse.fetch_add(bytes) + bytes;
    long long highest = peak.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads highest, so the loop retries until the peak already
    // covers now or this thread stores it.
    while (now > highest && !peak.compare_exchange_weak(highest, now)) { }
}

void removed(void* memory)
{
    if (memory && counting.load(std::memory_order_relaxed))
        inUse.fetch_sub(static_cast<long long>(malloc_usable_size(memory)));
}

} // namespace

namespace HeapCounter {

void start()
{
    inUse = 0;
    peak = 0;
    counting = true;
}

void stop()
{
    counting = false;
}

size_t peakBytes()
{
    return size_t(peak.load());
}

} // namespace HeapCounter

// Memory freed while counting may have been allocated before: the count can
// dip below zero, which is why the peak, not the final count, is reported.
extern "C" {

void* malloc(size_t size)
{
    void* memory = __libc_malloc(size);
    added(memory);
    return memory;
}

void* calloc(size_t count, size_t size)
{
    void* memory = __libc_calloc(count, size);
    added(memory);
    return memory;
}

void* realloc(void* memory, size_t size)
{
    // The old block's size is subtracted while it is still valid. If realloc fails with a nonzero
    // size, the old block is still live and is added back; with a size of zero and a null result
    // it counts as freed.
    removed(memory);
    void* moved = __libc_realloc(memory, size);
    added(moved ? moved : (size ? memory : nullptr));
    return moved;
}

void* memalign(size_t alignment, size_t size)
{
    void* memory = __libc_memalign(alignment, size);
    added(memory);
    return memory;
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size)
{
    void* memory = __libc_memalign(alignment, size);
    if (!memory)
        return 12; // ENOMEM
    added(memory);
    *result = memory;
    return 0;
}

void* valloc(size_t size)
{
    void* memory = __libc_valloc(size);
    added(memory);
    return memory;
}

void* pvalloc(size_t size)
{
    void* memory = __libc_pvalloc(size);
    added(memory);
    return memory;
}

void free(void* memory)
{
    removed(memory);
    __libc_free(memory);
}
}
