#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace family
{
/** K-weighting of ITU-R BS.1770 (a high shelf, then a high-pass) for loudness measurement of the
    first two channels, in double precision. Audio thread only.

    The filters run in segments of `segmentLength` samples counted from `reset`: a segment's output
    is its response from a silent state plus the decay of the state it starts from, and that state
    follows from the previous segment's by one matrix step. Segments then run side by side in vector
    lanes, instead of each sample waiting on the one before. Every sample's arithmetic depends only
    on its place in the segment grid, so a run's sum comes out the same bit for bit whatever the
    calls around it, the lanes weighed with it, or the vector width. */
class Weigher
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int maxLanes = 4;
    static constexpr int segmentLength = 32;
    static constexpr int numStates = 4; // two per stage

    /** The K-weighted mean square of the block (averaged over the channels), advancing the filter states. */
    double power (const juce::AudioBuffer<float>& buffer, double sampleRate) noexcept;

    /** The sum of the squared K-weighted samples of `numSamples` samples of the first two of
        `numChannels` channels, advancing the filter states. */
    double sumOfSquares (const float* const* channels, int numChannels, int numSamples, double sampleRate) noexcept;

    /** Like sumOfSquares, but for up to `maxLanes` independent signals at once, each lane with its
        own filter states and its own sum in `sums`: cheaper than one call per signal. A lane keeps
        its states from call to call. */
    void laneSums (const float* const* lanes, int numLanes, int numSamples, double sampleRate, double* sums) noexcept;

    /** Like laneSums, but with a sum for each run of samples: the first run is `firstRunLength`
        samples long, each later one `runLength` (the last may end early at `numSamples`). Run r's sum
        of lane l goes to sums[r * maxLanes + l]; `sums` needs room for every run. Runs of
        `segmentLength` that start where segments do are the fast case. A lane whose samples and
        states equal an earlier lane's (the output of a neutral path beside its input) is weighed
        once for both. */
    void laneRunSums (const float* const* lanes, int numLanes, int numSamples, int firstRunLength, int runLength,
                      double sampleRate, double* sums) noexcept;

    void reset() noexcept;

    /** Both stages as the recursion runs them, y = x + s1, s1' = (c1·x + s2) − a1·s1,
        s2' = c2·x − a2·s1 (the shelf divided by its b0, whose square `gain` the sums of squares take
        back; the high-pass has b0 = 1), and what a segment's starting state does. */
    struct Filter
    {
        double c1 = 0.0, c2 = 0.0, a1 = 0.0, a2 = 0.0; // the shelf
        double gain = 1.0;
        double hc1 = 0.0, hc2 = 0.0, ha1 = 0.0, ha2 = 0.0; // the high-pass
        // The output at sample n of a silent segment per unit of each starting state.
        std::array<std::array<double, numStates>, segmentLength> decay {};
        // The state after a silent segment: across[j][i] is state i per unit of starting state j,
        // column by column, as the vectors of all four states take them.
        std::array<std::array<double, numStates>, numStates> across {};
    };

    /** One lane's states: the shelf's s1, s2, then the high-pass's. */
    struct LaneState
    {
        std::array<double, numStates> start {}; // at the start of the running segment
        std::array<double, numStates> silent {}; // the running segment's response from a silent state
    };

private:
    using Lanes = double __attribute__ ((vector_size (32))); // one value of each lane

    /** The running run of a call: its sum so far, where it ends, and the runs' length and end. */
    struct Runs
    {
        Lanes sum;
        int end;
        int length;
        int limit;
    };

    struct RunSums;

    void design (double sampleRate) noexcept;
    /** Weighs all lanes and returns how many runs' sums it wrote: runs that are the segments a group
        of segments at a time (for processors with AVX2 or AVX-512), and through only the lanes in
        `distinct`; the others of the first `numLanes` are left to the caller. */
    template <typename Groups>
    int weighInGroups (const float* const* source, int numLanes, const int* distinct, int numDistinct, int numSamples,
                       int firstRunLength, int runLength, double* sums) noexcept;
    /** The same one sample after another, every lane: what the baseline vectors do. */
    int weighOneByOne (const float* const* source, int numLanes, int numSamples, int firstRunLength, int runLength,
                       double* sums) noexcept;
    /** Samples [from, to) of all lanes one at a time, storing the runs that end on the way. */
    void step (const float* const* source, int from, int to, Runs& runs, RunSums& out) noexcept;
    /** `count` whole segments of the `distinct` lanes from `from`, a run each. */
    template <typename Groups>
    void weighSegments (const float* const* source, const int* distinct, int numDistinct, int from, int count,
                        RunSums& out) noexcept;

    double designedRate = 0.0;
    Filter filter;
    std::array<LaneState, maxLanes> states {};
    int position = 0; // samples into the running segment
};
} // namespace family
