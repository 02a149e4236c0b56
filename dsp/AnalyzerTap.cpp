#include "dsp/AnalyzerTap.h"

void SpectrumTap::push (const float* const* channels, int numChannels, int numSamples) noexcept
{
    constexpr int mask = ringSize - 1;
    auto index = writeIndex.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        float mono = 0.0f;
        if (numChannels >= 2)
            mono = (channels[0][i] + channels[1][i]) / 2.0f;
        else if (numChannels == 1)
            mono = channels[0][i];

        ring[(size_t) index].store (mono, std::memory_order_relaxed);
        index = (index + 1) & mask;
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
