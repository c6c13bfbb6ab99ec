/*
 * Builds string nodes in an arena and draws the per-process seed that hashBytes mixes into key
 * hashes.
 */
#include "JSONStringNode.h"

#include "JSONArena.h"

#include <random>

const JSONStringNode* JSONStringNode::create(JSONArena* arena, const char* bytes, size_t length, quint32 hash)
{
    auto* node = static_cast<JSONStringNode*>(arena->allocate(bytesFor(length)));
    node->length = quint32(length);
    node->hash = hash;
    // The bytes go right after the header, which is where bytes() reads them.
    copyBytes(reinterpret_cast<char*>(node + 1), bytes, length);
    return node;
}

quint64 JSONStringNode::hashSeed()
{
    std::random_device device;
    return (quint64(device()) << 32) ^ device();
}
