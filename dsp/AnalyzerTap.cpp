#include "dsp/AnalyzerTap.h"

#include <algorithm>

namespace
{
/** Writes the mono mix of samples [from, from + count) to `ring` from `ringStart` on, which the
    caller keeps from wrapping. The mix is formed in plain floats, where it vectorises, and then
    stored sample by sample into the atomics. */
void pushRun (std::atomic<float>* ring, const float* const* channels, int numChannels, int from, int count) noexcept
{
    constexpr int chunk = 256;
    float mono[chunk];

    for (int done = 0; done < count; done += chunk)
    {
        const auto length = std::min (chunk, count - done);
        const auto offset = from + done;

        if (numChannels >= 2)
            for (int i = 0; i < length; ++i)
                mono[i] = (channels[0][offset + i] + channels[1][offset + i]) / 2.0f;
        else if (numChannels == 1)
            std::copy (channels[0] + offset, channels[0] + offset + length, mono);
        else
            std::fill (mono, mono + length, 0.0f);

        for (int i = 0; i < length; ++i)
            ring[done + i].store (mono[i], std::memory_order_relaxed);
    }
}
} // namespace

void SpectrumTap::push (const float* const* channels, int numChannels, int numSamples) noexcept
{
    constexpr int mask = ringSize - 1;
    auto index = writeIndex.load (std::memory_order_relaxed);

    // In pieces that end at the ring's end, so no sample needs its index masked.
    for (int from = 0; from < numSamples;)
    {
        const auto count = std::min (numSamples - from, ringSize - index);
        pushRun (ring.data() + index, channels, numChannels, from, count);
        from += count;
        index = (index + count) & mask;
    }

    writeIndex.store (index, std::memory_order_release);
}

void SpectrumTap::copyLatestHalf (float* frame) const noexcept
{
    constexpr int mask = ringSize - 1;
    constexpr int half = ringSize / 2;
    const auto start = writeIndex.load (std::memory_order_acquire) ^ half;

    for (int i = 0; i < half; ++i)
        frame[i] = ring[(size_t) ((start + i) & mask)].load (std::memory_order_relaxed);
}
