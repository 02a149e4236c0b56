#include "family/MeterTap.h"

#include <cmath>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace family
{
namespace
{
// A sample this close to full scale counts as clipped once three of them come in a row.
constexpr float fullScaleFlat = 0.9995f;
constexpr int flatRunForOver = 3;

/** The largest magnitude in the block (0 for none). Four running maxima, so the scan is not held
    up by one chain of comparisons. */
float samplePeak (const float* data, int numSamples) noexcept
{
    float peak = 0.0f;
    int i = 0;
#if defined(__SSE2__)
    constexpr int step = 16;
    const auto magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    auto m0 = _mm_setzero_ps(), m1 = m0, m2 = m0, m3 = m0;
    const auto magnitude = [&] (int at) { return _mm_and_ps (_mm_loadu_ps (data + at), magnitudeBits); };

    for (; i + step <= numSamples; i += step)
    {
        m0 = _mm_max_ps (m0, magnitude (i));
        m1 = _mm_max_ps (m1, magnitude (i + 4));
        m2 = _mm_max_ps (m2, magnitude (i + 8));
        m3 = _mm_max_ps (m3, magnitude (i + 12));
    }

    alignas (16) std::array<float, 4> lanes {};
    _mm_store_ps (lanes.data(), _mm_max_ps (_mm_max_ps (m0, m1), _mm_max_ps (m2, m3)));
    for (auto lane : lanes)
        peak = std::max (peak, lane);
#endif
    for (; i < numSamples; ++i)
        peak = std::max (peak, std::abs (data[i]));
    return peak;
}

void raiseTo (std::atomic<float>& value, float candidate) noexcept
{
    auto current = value.load (std::memory_order_relaxed);
    while (candidate > current && ! value.compare_exchange_weak (current, candidate, std::memory_order_relaxed))
    {
    }
}
} // namespace

bool MeterTap::overTest (int channel, const float* data, int numSamples) noexcept
{
    auto& run = flatRun[(size_t) channel];
    bool isOver = false;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto magnitude = std::abs (data[i]);

        if (magnitude > 1.0f)
        {
            isOver = true;
        }
        else if (magnitude >= fullScaleFlat)
        {
            if (run >= flatRunForOver - 1)
                isOver = true;
            ++run;
        }
        else
        {
            run = 0;
        }
    }

    return isOver;
}

void MeterTap::feed (const juce::AudioBuffer<float>& buffer, bool truePeakMode) noexcept
{
    const auto numChannels = std::min (buffer.getNumChannels(), maxChannels);
    const auto numSamples = buffer.getNumSamples();
    channels.store (numChannels, std::memory_order_relaxed);

    bool blockOver = false;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        const auto blockSamplePeak = samplePeak (data, numSamples);

        // A block that stays below the flat level cannot be over and ends any run, so the
        // sample-by-sample test is only needed near full scale.
        if (blockSamplePeak >= fullScaleFlat)
            blockOver = overTest (ch, data, numSamples) || blockOver;
        else if (numSamples > 0)
            flatRun[(size_t) ch] = 0;

        const auto blockPeak = truePeakMode ? truePeaks[(size_t) ch].blockPeak (data, numSamples) : blockSamplePeak;
        raiseTo (peak[(size_t) ch], blockPeak);
    }

    samples.fetch_add (numSamples, std::memory_order_relaxed);
    if (blockOver)
        over.store (true, std::memory_order_relaxed);
}

MeterTap::Reading MeterTap::take() noexcept
{
    Reading reading;
    reading.channels = channels.load (std::memory_order_relaxed);
    reading.samples = samples.exchange (0, std::memory_order_relaxed);
    reading.over = over.exchange (false, std::memory_order_relaxed);
    for (size_t ch = 0; ch < reading.peak.size(); ++ch)
        reading.peak[ch] = peak[ch].exchange (0.0f, std::memory_order_relaxed);
    return reading;
}
} // namespace family
