#include "dsp/AnalyzerTap.h"

#include "family/WideVectors.h"

#include <algorithm>
#include <cstring>

namespace
{
using Word = std::uint64_t;

Word wordOf (float first, float second) noexcept
{
    const float pair[2] { first, second };
    Word word;
    std::memcpy (&word, pair, sizeof (word));
    return word;
}

float sampleOf (Word word, int half) noexcept
{
    float pair[2];
    std::memcpy (pair, &word, sizeof (pair));
    return pair[half];
}

/** Writes `count` mono samples to the ring from sample `ringStart` on, which the caller keeps from
    wrapping. Only the audio thread writes, so a word that is half this run's is read back and
    completed. */
void storeRun (std::atomic<Word>* ring, int ringStart, const float* mono, int count) noexcept
{
    auto i = 0;
    if (ringStart % 2 != 0 && count > 0)
    {
        auto& word = ring[ringStart / 2];
        word.store (wordOf (sampleOf (word.load (std::memory_order_relaxed), 0), mono[0]), std::memory_order_relaxed);
        i = 1;
    }
    // The pairs are already laid out as words in `mono`. Atomic stores stay one word each; unrolled,
    // the loop spends its instructions on them.
    auto* words = ring + (ringStart + i) / 2;
#pragma GCC unroll 8
    for (; i + 2 <= count; i += 2)
    {
        Word word;
        std::memcpy (&word, mono + i, sizeof (word));
        (words++)->store (word, std::memory_order_relaxed);
    }
    if (i < count)
    {
        auto& word = ring[(ringStart + i) / 2];
        word.store (wordOf (mono[i], sampleOf (word.load (std::memory_order_relaxed), 1)), std::memory_order_relaxed);
    }
}

/** Writes the mono mix of samples [from, from + count) to the ring from sample `ringStart` on. The
    mix is formed in plain floats, where it vectorises, and then stored. */
void pushRun (std::atomic<Word>* ring, int ringStart, const float* const* channels, int numChannels, int from, int count) noexcept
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

        storeRun (ring, ringStart + done, mono, length);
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
        family::wide::run ([&] { pushRun (ring.data(), index, channels, numChannels, from, count); });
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
    {
        const auto at = (start + i) & mask;
        frame[i] = sampleOf (ring[(size_t) at / 2].load (std::memory_order_relaxed), at % 2);
    }
}
