#include "render/Dither.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int numSamples = 200000;

struct ErrorStats
{
    double mean = 0.0, variance = 0.0, largest = 0.0;
};

/** Quantises a constant and measures the error in LSBs. */
ErrorStats errorsFor (int bits, double valueInLsb)
{
    const auto lsb = std::ldexp (1.0, 1 - bits);
    const std::vector<float> in ((size_t) numSamples, (float) (valueInLsb * lsb));
    std::vector<int> out ((size_t) numSamples);
    render::Dither (bits, 1234).quantise (in.data(), out.data(), numSamples);

    ErrorStats stats;
    double sumSquares = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto error = (double) (out[(size_t) i] >> (32 - bits)) - (double) in[(size_t) i] / lsb;
        stats.mean += error;
        sumSquares += error * error;
        stats.largest = std::max (stats.largest, std::abs (error));
    }
    stats.mean /= numSamples;
    stats.variance = sumSquares / numSamples - stats.mean * stats.mean;
    return stats;
}
} // namespace

// Triangular dither of +-1 LSB makes the rounding error independent of the signal: no bias and a
// power of a quarter LSB squared whatever the value, never 1.5 LSB or more. Plain rounding would
// leave a constant's error fixed (variance 0), truncation a bias of half an LSB.
TEST (Dither, ErrorIsUnbiasedNoiseOfAQuarterLsbSquared)
{
    for (const auto bits : { 16, 24 })
    {
        for (const auto value : { 0.0, 0.25, 0.5, 0.75, -0.5, 1000.3, -20000.6 })
        {
            const auto stats = errorsFor (bits, value);
            EXPECT_NEAR (stats.mean, 0.0, 0.01) << bits << " bits at " << value << " LSB";
            EXPECT_NEAR (stats.variance, 0.25, 0.01) << bits << " bits at " << value << " LSB";
            EXPECT_LT (stats.largest, 1.5) << bits << " bits at " << value << " LSB";
        }
    }
}

TEST (Dither, FullScaleClipsToTheLargestCodes)
{
    struct Case
    {
        int bits;
        float in;
        int expected; // before left-justifying
    };
    const Case cases[] {
        { 16, 1.0f, 32767 },     { 16, -1.0f, -32768 },     { 16, 3.0f, 32767 },     { 16, -1.0e9f, -32768 },
        { 24, 1.0f, 8388607 },   { 24, -1.0f, -8388608 },   { 24, 2.5f, 8388607 },
    };
    for (const auto& c : cases)
    {
        int out = 0;
        render::Dither (c.bits, 99).quantise (&c.in, &out, 1);
        EXPECT_EQ (out, (int) ((unsigned int) c.expected << (32 - c.bits))) << c.bits << " bits, " << c.in;
    }
}

TEST (Dither, TheSameSeedGivesTheSameFile)
{
    std::vector<float> in (1000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.3f * (float) std::sin (0.01 * (double) i);

    const auto run = [&] (std::uint32_t seed)
    {
        std::vector<int> out (in.size());
        render::Dither (16, seed).quantise (in.data(), out.data(), (int) in.size());
        return out;
    };
    EXPECT_EQ (run (7), run (7));
    EXPECT_NE (run (7), run (8));
}
