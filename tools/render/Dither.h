#pragma once

#include <cstdint>

namespace render
{
/** Rounds float samples to `bits`-bit integers with triangular (TPDF) dither of +-1 LSB, so the
    error is noise of constant power (a quarter of an LSB squared) rather than distortion that
    follows the signal. Results come left-justified in 32 bits, as JUCE's integer writers take
    them. The same seed gives the same noise, so a render repeats exactly. */
class Dither
{
public:
    Dither (int bits, std::uint32_t seed) noexcept;

    /** Returns how many samples lay beyond full scale and were clipped. */
    int quantise (const float* in, int* out, int numSamples) noexcept;

private:
    std::uint32_t nextRandom() noexcept;

    double scale; // full scale in LSBs
    int shift;    // left-justifies a `bits`-bit value in 32 bits
    int lowest, highest;
    std::uint32_t state;
};
} // namespace render
