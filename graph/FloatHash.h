#pragma once

#include <cstdint>
#include <cstring>

/** 64-bit FNV-1a over the bit patterns of a sequence of values: a key that changes whenever any of
    them does. */
class FloatHash
{
public:
    void add (float value) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        addBits (bits);
    }

    void add (bool value) noexcept { add (value ? 1.0f : 0.0f); }
    void add (int value) noexcept { add ((float) value); }

    void add (std::uint64_t value) noexcept
    {
        addBits ((std::uint32_t) value);
        addBits ((std::uint32_t) (value >> 32));
    }

    std::uint64_t hash = 14695981039346656037ull;

private:
    void addBits (std::uint32_t bits) noexcept { hash = (hash ^ (std::uint64_t) bits) * 1099511628211ull; }
};
