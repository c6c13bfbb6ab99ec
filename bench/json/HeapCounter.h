#pragma once

#include <cstddef>

// Counts the heap bytes in use while enabled, by standing in for the C
// library's allocation functions in this program (every library it loads
// allocates through them). Used to measure a parser's peak memory.
namespace HeapCounter {

// Starts counting from zero.
void start();
void stop();
// The most bytes in use at once since start().
size_t peakBytes();

} // namespace HeapCounter
