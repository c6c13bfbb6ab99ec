/*
 * Draws a 64-bit seed from two std::random_device results, the first shifted high.
 */
#include "JSONSlot.h"

#include <random>

quint64 jsonKeyHashSeed()
{
    std::random_device device;
    return (quint64(device()) << 32) ^ device();
}
