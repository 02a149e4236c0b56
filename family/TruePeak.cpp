#include "family/TruePeak.h"

#include <algorithm>
#include <cmath>

namespace family
{
namespace
{
constexpr int historyMask = TruePeak::tapsPerPhase - 1;
constexpr int windowLength = TruePeak::numPhases * TruePeak::tapsPerPhase - 1; // 127 taps, centred on 63

double sinc (double x)
{
    return x == 0.0 ? 1.0 : std::sin (x) / x;
}

double blackman (int i)
{
    constexpr auto twoPi = 6.283185307179586;
    const auto phase = twoPi * i / (windowLength - 1);
    return 0.42 - 0.5 * std::cos (phase) + 0.08 * std::cos (2.0 * phase);
}
} // namespace

TruePeak::TruePeak()
{
    constexpr auto quarterPi = 0.7853981633974483;
    const auto centre = (windowLength - 1) / 2;

    for (int i = 0; i < windowLength; ++i)
        taps[(size_t) i] = (float) (sinc ((i - centre) * quarterPi) * blackman (i));

    // Each phase on its own passes 0 Hz at unity, so a constant reads the same between the samples.
    for (int phase = 0; phase < numPhases; ++phase)
    {
        float sum = 0.0f;
        for (int k = 0; k < tapsPerPhase; ++k)
            sum += taps[(size_t) (numPhases * k + phase)];

        for (int k = 0; k < tapsPerPhase; ++k)
            taps[(size_t) (numPhases * k + phase)] /= sum;
    }
}

float TruePeak::blockPeak (const float* samples, int numSamples) noexcept
{
    float peak = 0.0f;

    for (int n = 0; n < numSamples; ++n)
    {
        position = (position + 1) & historyMask;
        history[(size_t) position] = samples[n];

        float branch[numPhases] = {};
        for (int k = 0; k < tapsPerPhase; ++k)
        {
            const auto past = history[(size_t) ((position - k) & historyMask)];
            for (int phase = 0; phase < numPhases; ++phase)
                branch[phase] += taps[(size_t) (numPhases * k + phase)] * past;
        }

        peak = std::max (peak, std::abs (samples[n]));
        for (auto y : branch)
            peak = std::max (peak, std::abs (y));
    }

    return peak;
}
} // namespace family
