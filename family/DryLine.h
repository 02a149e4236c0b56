#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace family
{
/** The incoming main-bus samples before any gain, kept for a delay of up to `maxDelay` samples, so
    that bypass and the other dry paths play them in time with a processed path that has latency.
    Audio thread only. */
class DryLine
{
public:
    static constexpr int length = 65536;
    static constexpr int maxDelay = 32768;
    /** The longest block `write` keeps whole: a longer one would overwrite what it is about to read. */
    static constexpr int maxBlockLength = 8192;
    static constexpr int numChannels = 2;

    DryLine();

    void clear() noexcept;

    /** Writes the first two channels of a block of at most `maxBlockLength` samples. */
    void write (const juce::AudioBuffer<float>& block) noexcept;

    /** The block last written, `delay` samples late (limited to 0 to `maxDelay`): one pointer per
        channel written, valid until the next `write`. */
    const float* const* delayed (int delay) noexcept;

    /** Samples in the block last written. */
    int blockLength() const noexcept { return lastLength; }

private:
    static constexpr int mask = length - 1;

    std::array<std::vector<float>, numChannels> lines;
    std::array<std::vector<float>, numChannels> readOut;
    std::array<const float*, numChannels> readPointers {};
    int writePosition = 0;
    int blockStart = 0;
    int lastLength = 0;
    int lastChannels = 0;
};
} // namespace family
