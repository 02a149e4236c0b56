#pragma once

#include "family/WideVectors.h"

#include <cstdint>
#include <cstring>

namespace lorvel
{
/** +120 dBFS: far above any real signal, yet low enough that no gain in the chain (input gain, six
    boosted bands, a resonant pass filter, the suppressor's transform) can overflow a float. */
inline constexpr float loudestSample = 1048576.0f;

/** Makes host audio safe to filter: NaN and infinity become 0, finite samples beyond
    ±`loudestSample` are limited to it. The scan compares the
    magnitude bits as integers, so it vectorises and costs far less than any filter. */
inline void sanitiseSamples (float* const* channels, int numChannels, int numSamples) noexcept
{
    constexpr std::uint32_t magnitudeBits = 0x7fffffffu;
    constexpr std::uint32_t infinityBits = 0x7f800000u;

    const auto magnitudeOf = [] (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits & magnitudeBits;
    };
    const auto limitBits = magnitudeOf (loudestSample);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* data = channels[ch];
        // Both values are below 2^31, so the difference has its top bit set exactly when the
        // magnitude exceeds the limit: subtract-and-or vectorises where a compare-and-branch does not.
        std::uint32_t beyond = 0;
        family::wide::run ([&]
        {
            // Whole 64-byte vectors first, which the widest machines take in one register each.
            using Bits = std::uint32_t __attribute__ ((vector_size (64)));
            constexpr int step = (int) (sizeof (Bits) / sizeof (std::uint32_t));
            Bits anyLanes {}; // locals, so that the loops keep them in registers
            auto i = 0;
            for (; i + step <= numSamples; i += step)
            {
                Bits bits;
                std::memcpy (&bits, data + i, sizeof (bits));
                anyLanes |= limitBits - (bits & magnitudeBits);
            }
            std::uint32_t any = 0;
            for (int lane = 0; lane < step; ++lane)
                any |= anyLanes[lane];
            for (; i < numSamples; ++i)
                any |= limitBits - magnitudeOf (data[i]);
            beyond = any;
        });

        if ((beyond >> 31) == 0)
            continue;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto magnitude = magnitudeOf (data[i]);
            if (magnitude >= infinityBits)
                data[i] = 0.0f;
            else if (magnitude > limitBits)
                data[i] = data[i] > 0.0f ? loudestSample : -loudestSample;
        }
    }
}
} // namespace lorvel
