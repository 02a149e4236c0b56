#include "family/Weigher.h"

#include <cmath>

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
    // The lanes side by side: their recursions are independent, so the processor overlaps them
    // (and pairs them up in vector registers). Each lane keeps its own sum, so the additions do not
    // form one chain either.
    constexpr auto width = (size_t) numLanes;
    constexpr auto depth = (size_t) numStages;
    double z1[depth][width], z2[depth][width], sum[width] {};
    for (int s = 0; s < numStages; ++s)
        for (int lane = 0; lane < numLanes; ++lane)
            z1[s][lane] = states[(size_t) lane][(size_t) s].z1, z2[s][lane] = states[(size_t) lane][(size_t) s].z2;

    for (int i = 0; i < numSamples; ++i)
    {
        double x[width];
        for (int lane = 0; lane < numLanes; ++lane)
            x[lane] = (double) lanes[lane][i];

        for (int s = 0; s < numStages; ++s)
        {
            const auto& f = stages[(size_t) s];
            for (int lane = 0; lane < numLanes; ++lane)
            {
                const auto y = f.b0 * x[lane] + z1[s][lane];
                z1[s][lane] = f.b1 * x[lane] - f.a1 * y + z2[s][lane];
                z2[s][lane] = f.b2 * x[lane] - f.a2 * y;
                x[lane] = y;
            }
        }

        for (int lane = 0; lane < numLanes; ++lane)
            sum[lane] += x[lane] * x[lane];
    }

    for (int s = 0; s < numStages; ++s)
        for (int lane = 0; lane < numLanes; ++lane)
            states[(size_t) lane][(size_t) s] = { z1[s][lane], z2[s][lane] };
    for (int lane = 0; lane < numLanes; ++lane)
        sums[lane] = sum[lane];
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
