#pragma once

#include <cstring>

namespace family::ring
{
/** Copies `count` samples into a ring of power-of-two `length` from `position` on, wrapping at
    most once (`count` <= `length`). Two block copies instead of a masked index per sample. */
inline void write (float* ring, int length, int position, const float* source, int count) noexcept
{
    const auto start = position & (length - 1);
    const auto first = count < length - start ? count : length - start;
    std::memcpy (ring + start, source, sizeof (float) * (size_t) first);
    std::memcpy (ring, source + first, sizeof (float) * (size_t) (count - first));
}

/** Copies `count` samples out of the ring from `position` on (any integer, taken modulo `length`). */
inline void read (float* destination, const float* ring, int length, int position, int count) noexcept
{
    const auto start = position & (length - 1);
    const auto first = count < length - start ? count : length - start;
    std::memcpy (destination, ring + start, sizeof (float) * (size_t) first);
    std::memcpy (destination + first, ring, sizeof (float) * (size_t) (count - first));
}
} // namespace family::ring
