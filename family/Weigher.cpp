#include "family/Weigher.h"

#include "family/WideVectors.h"
#include "family/WideWeigher.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace family
{
namespace
{
// BS.1770's stage-one shelf and stage-two high-pass, from their analogue prototypes by the bilinear
// transform, which is how the recommendation's published 48 kHz coefficients were made.
constexpr double shelfOmegaTimesRate = 10568.157151291465; // 2 pi x 1681.974450955533 Hz
constexpr double shelfGainDb = 3.999843853973347;
constexpr double shelfTwoQ = 1.41435048;
constexpr double shelfMidExponent = 0.4996667741545416; // mid-band gain is about the root of the shelf gain
constexpr double highPassOmegaTimesRate = 239.61222478638788; // 2 pi x 38.13547087602444 Hz
constexpr double highPassTwoQ = 1.00065408;

// Four lanes of doubles: plain vector code that compiles to two SSE2 registers on the baseline, one
// AVX register on the wide path, and scalar code with the same results where there are none.
using Lanes = double __attribute__ ((vector_size (32)));

void fill (Lanes& lanes, double value) noexcept
{
    lanes = Lanes { value, value, value, value };
}
} // namespace

void Weigher::design (double sampleRate) noexcept
{
    {
        const auto k = std::tan (shelfOmegaTimesRate / sampleRate / 2.0);
        const auto kOverQ = 2.0 * k / shelfTwoQ;
        const auto high = std::pow (10.0, shelfGainDb / 20.0);
        const auto mid = std::pow (high, shelfMidExponent);
        const auto a0 = 1.0 + kOverQ + k * k;

        auto& f = stages[0];
        f.b0 = (high + mid * kOverQ + k * k) / a0;
        f.b1 = 2.0 * (k * k - high) / a0;
        f.b2 = (high - mid * kOverQ + k * k) / a0;
        f.a1 = 2.0 * (k * k - 1.0) / a0;
        f.a2 = (1.0 - kOverQ + k * k) / a0;
    }
    {
        // The recommendation keeps the numerator at 1, -2, 1 rather than dividing it by a0.
        const auto k = std::tan (highPassOmegaTimesRate / sampleRate / 2.0);
        const auto kOverQ = 2.0 * k / highPassTwoQ;
        const auto a0 = 1.0 + kOverQ + k * k;

        auto& f = stages[1];
        f.b0 = 1.0;
        f.b1 = -2.0;
        f.b2 = 1.0;
        f.a1 = 2.0 * (k * k - 1.0) / a0;
        f.a2 = (1.0 - kOverQ + k * k) / a0;
    }

    designedRate = sampleRate;
}

void Weigher::reset() noexcept
{
    states = {};
}

weighing::Stage Weigher::recursionOf (size_t stage) noexcept
{
    // Each stage in the form y = b0·x + s1, s1' = (c1·x + s2) − a1·s1, s2' = c2·x − a2·s1, with
    // c1 = b1 − a1·b0 and c2 = b2 − a2·b0, and s1, s2 the states before the sample: the same filter as
    // the transposed direct form, but each sample's recursion waits for one multiply and one subtraction
    // instead of four operations in a row.
    const auto& f = stages[stage];
    return { f.b0, f.b1 - f.a1 * f.b0, f.b2 - f.a2 * f.b0, f.a1, f.a2, states[stage].s1, states[stage].s2 };
}

void Weigher::weigh (const float* const* source, int numLanes, int numSamples, int firstRunLength, int runLength, double* sums) noexcept
{
    // All lanes side by side in one vector.
    Lanes b0[numStages], c1[numStages], c2[numStages], a1[numStages], a2[numStages], s1[numStages], s2[numStages];
    for (size_t s = 0; s < (size_t) numStages; ++s)
    {
        const auto f = recursionOf (s);
        fill (b0[s], f.b0);
        fill (c1[s], f.c1);
        fill (c2[s], f.c2);
        fill (a1[s], f.a1);
        fill (a2[s], f.a2);
        std::memcpy (&s1[s], f.s1, sizeof (Lanes));
        std::memcpy (&s2[s], f.s2, sizeof (Lanes));
    }

    auto storeSum = [numLanes] (const Lanes& sum, double* runSums)
    {
        for (int lane = 0; lane < numLanes; ++lane)
            runSums[lane] = sum[lane];
    };

    Lanes sum {};
    auto runEnd = std::min (firstRunLength, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        if (i == runEnd)
        {
            storeSum (sum, sums);
            sums += maxLanes;
            sum = Lanes {};
            runEnd = std::min (runEnd + runLength, numSamples);
        }

        auto x = Lanes { (double) source[0][i], (double) source[1][i], (double) source[2][i], (double) source[3][i] };
        for (size_t s = 0; s < (size_t) numStages; ++s)
        {
            const auto y = b0[s] * x + s1[s];
            const auto next = (c1[s] * x + s2[s]) - a1[s] * s1[s];
            s2[s] = c2[s] * x - a2[s] * s1[s];
            s1[s] = next;
            x = y;
        }
        sum += x * x;
    }

    // A stand-in lane's state belongs to a lane this call did not weigh.
    for (int lane = 0; lane < numLanes; ++lane)
    {
        for (size_t s = 0; s < (size_t) numStages; ++s)
        {
            states[s].s1[lane] = s1[s][lane];
            states[s].s2[lane] = s2[s][lane];
        }
    }
    storeSum (sum, sums);
}

void Weigher::laneSums (const float* const* lanes, int numLanes, int numSamples, double sampleRate, double* sums) noexcept
{
    // The whole block as one run; an empty block still gives its (zero) sums.
    const auto wholeBlock = std::max (numSamples, 1);
    laneRunSums (lanes, numLanes, numSamples, wholeBlock, wholeBlock, sampleRate, sums);
}

void Weigher::laneRunSums (const float* const* lanes, int numLanes, int numSamples, int firstRunLength, int runLength,
                           double sampleRate, double* sums) noexcept
{
    if (sampleRate != designedRate)
        design (sampleRate);

    if (numLanes < 1 || numLanes > maxLanes || firstRunLength < 1 || runLength < 1)
        return;

    // Every path runs all lanes; those beyond `numLanes` stand in with lane 0's samples and are never
    // stored.
    const float* source[maxLanes];
    for (int lane = 0; lane < maxLanes; ++lane)
        source[lane] = lanes[lane < numLanes ? lane : 0];

#if defined(__x86_64__)
    if (wide::widest() == wide::Width::avx512)
    {
        weighing::weighOnWideWave (recursionOf (0), recursionOf (1), source, numLanes, numSamples, firstRunLength, runLength, sums);
        return;
    }
#endif
    wide::run ([&] { weigh (source, numLanes, numSamples, firstRunLength, runLength, sums); });
}

double Weigher::sumOfSquares (const float* const* channels, int numChannels, int numSamples, double sampleRate) noexcept
{
    double sums[maxChannels] {};
    laneSums (channels, std::min (numChannels, maxChannels), numSamples, sampleRate, sums);
    return sums[0] + sums[1];
}

double Weigher::power (const juce::AudioBuffer<float>& buffer, double sampleRate) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    auto meanSquare = sumOfSquares (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), numSamples, sampleRate)
                    / std::max (numSamples, 1);
    if (buffer.getNumChannels() > 1)
        meanSquare /= 2.0;
    return meanSquare;
}
} // namespace family
