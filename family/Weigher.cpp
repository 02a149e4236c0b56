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

template <int numChannels>
double Weigher::weigh (const float* const* channels, int numSamples) noexcept
{
    // The channels side by side: their recursions are independent, so the processor overlaps them.
    // Each channel keeps its own sum, so the additions do not form one chain either.
    auto local = states;
    std::array<double, (size_t) numChannels> sums {};

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto y = (double) channels[ch][i];
            for (int s = 0; s < numStages; ++s)
                y = local[(size_t) ch][(size_t) s].process (stages[(size_t) s], y);
            sums[(size_t) ch] += y * y;
        }
    }

    states = local;
    double sum = 0.0;
    for (const auto channelSum : sums)
        sum += channelSum;
    return sum;
}

double Weigher::sumOfSquares (const float* const* channels, int numChannels, int numSamples, double sampleRate) noexcept
{
    if (sampleRate != designedRate)
        design (sampleRate);

    if (numChannels >= maxChannels)
        return weigh<maxChannels> (channels, numSamples);
    return numChannels == 1 ? weigh<1> (channels, numSamples) : 0.0;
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
