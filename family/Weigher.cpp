#include "family/Weigher.h"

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

// Two lanes of doubles: plain vector code that both compilers turn into SSE2 here, and into scalar
// code with the same results where there is none.
using LanePair = double __attribute__ ((vector_size (16)));

LanePair both (double value) noexcept
{
    return LanePair { value, value };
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

template <int numLanes>
void Weigher::weigh (const float* const* lanes, int numSamples, double* sums) noexcept
{
    // Lanes two to a vector, side by side: their recursions are independent, so the processor
    // overlaps them, and each lane keeps its own sum so the additions do not form one chain either.
    // With an odd count the last vector's second lane is a stand-in that is never stored.
    constexpr auto numPairs = (size_t) (numLanes + 1) / 2;
    constexpr auto depth = (size_t) numStages;
    const auto isLane = [] (size_t lane) { return lane < (size_t) numLanes; };

    LanePair b0[depth], b1[depth], b2[depth], a1[depth], a2[depth];
    for (size_t s = 0; s < depth; ++s)
    {
        b0[s] = both (stages[s].b0);
        b1[s] = both (stages[s].b1);
        b2[s] = both (stages[s].b2);
        a1[s] = both (stages[s].a1);
        a2[s] = both (stages[s].a2);
    }

    LanePair z1[depth][numPairs], z2[depth][numPairs], sum[numPairs] {};
    const float* first[numPairs];
    const float* second[numPairs];
    for (size_t p = 0; p < numPairs; ++p)
    {
        first[p] = lanes[2 * p];
        second[p] = lanes[isLane (2 * p + 1) ? 2 * p + 1 : 2 * p];
        for (size_t s = 0; s < depth; ++s)
        {
            std::memcpy (&z1[s][p], states[s].z1 + 2 * p, sizeof (LanePair));
            std::memcpy (&z2[s][p], states[s].z2 + 2 * p, sizeof (LanePair));
        }
    }

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t p = 0; p < numPairs; ++p)
        {
            auto x = LanePair { (double) first[p][i], (double) second[p][i] };
            for (size_t s = 0; s < depth; ++s)
            {
                const auto y = b0[s] * x + z1[s][p];
                z1[s][p] = b1[s] * x - a1[s] * y + z2[s][p];
                z2[s][p] = b2[s] * x - a2[s] * y;
                x = y;
            }
            sum[p] += x * x;
        }
    }

    // A stand-in lane's state is never stored: it belongs to a lane this call did not weigh.
    for (size_t lane = 0; lane < (size_t) numLanes; ++lane)
    {
        const auto p = lane / 2, half = lane % 2;
        for (size_t s = 0; s < depth; ++s)
        {
            states[s].z1[lane] = z1[s][p][half];
            states[s].z2[lane] = z2[s][p][half];
        }
        sums[lane] = sum[p][half];
    }
}

void Weigher::laneSums (const float* const* lanes, int numLanes, int numSamples, double sampleRate, double* sums) noexcept
{
    if (sampleRate != designedRate)
        design (sampleRate);

    switch (numLanes)
    {
        case 1: weigh<1> (lanes, numSamples, sums); break;
        case 2: weigh<2> (lanes, numSamples, sums); break;
        case 3: weigh<3> (lanes, numSamples, sums); break;
        case 4: weigh<4> (lanes, numSamples, sums); break;
        default: break;
    }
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
