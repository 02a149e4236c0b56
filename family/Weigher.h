#pragma once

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

    void reset() noexcept;

    static constexpr int maxLanes = 4;

private:
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    /** One stage's recursion state for every lane, neighbouring lanes side by side as the
        vectors that run them hold them. */
    struct LaneStates
    {
        alignas (16) double z1[maxLanes] {};
        alignas (16) double z2[maxLanes] {};
    };

    static constexpr int numStages = 2;

    void design (double sampleRate) noexcept;
    template <int numLanes>
    void weigh (const float* const* lanes, int numSamples, double* sums) noexcept;

    double designedRate = 0.0;
    std::array<Biquad, numStages> stages;
    std::array<LaneStates, numStages> states {};
};
} // namespace family
