#include "family/TruePeak.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    // The four phases of one tap index are adjacent, so one four-lane multiply-add serves them all;
    // four running sums (taps k, k + 4, ...) keep the adds independent of each other.
    using Lanes = float __attribute__ ((vector_size (numPhases * sizeof (float))));
    static_assert (tapsPerPhase % 4 == 0);

    const auto tapLanes = [this] (int k)
    {
        Lanes lanes;
        std::memcpy (&lanes, taps.data() + numPhases * k, sizeof (lanes));
        return lanes;
    };

    float samplePeak = 0.0f;
    Lanes phasePeaks {};

    for (int n = 0; n < numSamples; ++n)
    {
        // Each sample is kept twice, a history length apart, so the last tapsPerPhase samples
        // always lie in one run of memory: newest[-k] is the sample k steps back.
        position = (position + 1) & historyMask;
        history[(size_t) position] = history[(size_t) (position + tapsPerPhase)] = samples[n];
        const auto* newest = history.data() + position + tapsPerPhase;

        Lanes sum0 {}, sum1 {}, sum2 {}, sum3 {};
        for (int k = 0; k < tapsPerPhase; k += 4)
        {
            sum0 += tapLanes (k) * newest[-k];
            sum1 += tapLanes (k + 1) * newest[-k - 1];
            sum2 += tapLanes (k + 2) * newest[-k - 2];
            sum3 += tapLanes (k + 3) * newest[-k - 3];
        }

        const Lanes y = (sum0 + sum1) + (sum2 + sum3);
        const Lanes magnitude = y < 0.0f ? -y : y;
        phasePeaks = magnitude > phasePeaks ? magnitude : phasePeaks;
        samplePeak = std::max (samplePeak, std::abs (samples[n]));
    }

    return std::max ({ samplePeak, phasePeaks[0], phasePeaks[1], phasePeaks[2], phasePeaks[3] });
}
} // namespace family
