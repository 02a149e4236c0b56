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
    /** The K-weighted mean square of the block (averaged over the channels), advancing the filter states. */
    double power (const juce::AudioBuffer<float>& buffer, double sampleRate) noexcept;

    void reset() noexcept;

private:
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    struct State
    {
        double z1 = 0.0, z2 = 0.0;

        double process (const Biquad& f, double x) noexcept
        {
            const auto y = f.b0 * x + z1;
            z1 = f.b1 * x - f.a1 * y + z2;
            z2 = f.b2 * x - f.a2 * y;
            return y;
        }
    };

    static constexpr int numStages = 2;
    static constexpr int maxChannels = 2;
    using Chain = std::array<State, numStages>;

    void design (double sampleRate) noexcept;
    double filter (Chain& chain, double x) const noexcept
    {
        for (int s = 0; s < numStages; ++s)
            x = chain[(size_t) s].process (stages[(size_t) s], x);
        return x;
    }
    double channelSum (const float* data, int numSamples, Chain& chain) const noexcept;
    double stereoSum (const float* left, const float* right, int numSamples) noexcept;

    double designedRate = 0.0;
    std::array<Biquad, numStages> stages;
    std::array<Chain, maxChannels> states {};
};
} // namespace family
