#include "render/Dither.h"

#include <algorithm>

namespace render
{
namespace
{
constexpr double halfWordScale = 1.0 / 65536.0;
// Rounding by truncation needs a positive value: samples are limited to +-2 full scale and lifted
// by this offset, which the limit keeps clear of, before the cast.
constexpr double inputLimit = 2.0;
constexpr int offset = 1 << 30;
} // namespace

Dither::Dither (int bits, std::uint32_t seed) noexcept
    : scale ((double) (1 << (bits - 1)))
    , shift (32 - bits)
    , lowest (-(1 << (bits - 1)))
    , highest ((1 << (bits - 1)) - 1)
    , state (seed != 0 ? seed : 1u) // xorshift stays at zero once there
{
}

std::uint32_t Dither::nextRandom() noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

int Dither::quantise (const float* in, int* out, int numSamples) noexcept
{
    int clipped = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        // Two uniform 16-bit halves of one random word; their difference is triangular on (-1, 1) LSB.
        const auto r = nextRandom();
        const auto tpdf = (double) ((int) (r & 0xffffu) - (int) (r >> 16)) * halfWordScale;
        const auto x = std::clamp ((double) in[i], -inputLimit, inputLimit);
        const auto scaled = x * scale;
        const auto rounded = (int) (scaled + tpdf + 0.5 + offset) - offset;
        // Beyond the last step by more than half an LSB: clipped whatever the dither did.
        clipped += (scaled > highest + 0.5 || scaled < lowest - 0.5) ? 1 : 0;
        out[i] = (int) ((unsigned int) std::clamp (rounded, lowest, highest) << shift);
    }
    return clipped;
}
} // namespace render
