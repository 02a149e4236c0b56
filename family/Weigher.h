#pragma once

#include "family/WideWeigher.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace family
{
/** K-weighting of ITU-R BS.1770 (a high shelf, then a high-pass) for loudness measurement of the
    first two channels, in double precision. Audio thread only. */
class Weigher
{
public:
    static constexpr int maxChannels = 2;

    /** The K-weighted mean square of the block (averaged over the channels), advancing the filter states. */
    double power (const juce::AudioBuffer<float>& buffer, double sampleRate) noexcept;

    /** The sum of the squared K-weighted samples of `numSamples` samples of the first two of
        `numChannels` channels, advancing the filter states. */
    double sumOfSquares (const float* const* channels, int numChannels, int numSamples, double sampleRate) noexcept;

    /** Like sumOfSquares, but for up to `maxLanes` independent signals at once, each lane with its
        own filter states and its own sum in `sums`: cheaper than one call per signal, since the
        lanes' recursions overlap. A lane keeps its states from call to call. */
    void laneSums (const float* const* lanes, int numLanes, int numSamples, double sampleRate, double* sums) noexcept;

    /** Like laneSums, but with a sum for each run of samples: the first run is `firstRunLength`
        samples long, each later one `runLength` (the last may end early at `numSamples`). Run r's sum
        of lane l goes to sums[r * maxLanes + l]; `sums` needs room for every run. One call for many
        short runs saves setting the filters up for each. */
    void laneRunSums (const float* const* lanes, int numLanes, int numSamples, int firstRunLength, int runLength,
                      double sampleRate, double* sums) noexcept;

    void reset() noexcept;

    static constexpr int maxLanes = weighing::numLanes;

private:
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    /** One stage's recursion state for every lane, side by side as the vector that runs them holds them. */
    struct LaneStates
    {
        double s1[maxLanes] {};
        double s2[maxLanes] {};
    };

    static constexpr int numStages = 2;

    void design (double sampleRate) noexcept;
    /** Stage `stage` in the form the recursion runs, with its lanes' states. */
    weighing::Stage recursionOf (size_t stage) noexcept;
    /** `source`: all maxLanes lanes' samples; only the first `numLanes` lanes' states and sums are stored. */
    void weigh (const float* const* source, int numLanes, int numSamples, int firstRunLength, int runLength, double* sums) noexcept;

    double designedRate = 0.0;
    std::array<Biquad, numStages> stages;
    std::array<LaneStates, numStages> states {};
};
} // namespace family
