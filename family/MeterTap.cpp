#include "family/MeterTap.h"

#include "family/WideVectors.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace family
{
namespace
{
// A sample this close to full scale counts as clipped once three of them come in a row.
constexpr float fullScaleFlat = 0.9995f;
constexpr int flatRunForOver = 3;

/** The largest magnitude in the block (0 for none). Thirty-two running maxima, two vectors of them
    on 512-bit machines (eight on the baseline), so the scan is not held up by one chain of
    comparisons; the largest value is the same in any order. */
float samplePeak (const float* data, int numSamples) noexcept
{
    using Floats = float __attribute__ ((vector_size (64)));
    using Bits = std::uint32_t __attribute__ ((vector_size (64)));
    constexpr int step = (int) (sizeof (Floats) / sizeof (float));

    const auto wholeSteps = numSamples / step * step;
    float peak = 0.0f;
    wide::run ([&]
    {
        const auto magnitudeAt = [data] (int i, Floats& magnitude)
        {
            Bits bits;
            std::memcpy (&bits, data + i, sizeof (bits));
            bits &= 0x7fffffffu;
            std::memcpy (&magnitude, &bits, sizeof (magnitude));
        };
        Floats running[2] {};
        auto i = 0;
        for (; i + 2 * step <= wholeSteps; i += 2 * step)
            for (int r = 0; r < 2; ++r)
            {
                Floats magnitude;
                magnitudeAt (i + r * step, magnitude);
                running[r] = running[r] > magnitude ? running[r] : magnitude;
            }
        if (i < wholeSteps)
        {
            Floats magnitude;
            magnitudeAt (i, magnitude);
            running[0] = running[0] > magnitude ? running[0] : magnitude;
        }
        const Floats both = running[0] > running[1] ? running[0] : running[1];
        peak = wide::largestLane (both);
    });
    for (int i = wholeSteps; i < numSamples; ++i)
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
