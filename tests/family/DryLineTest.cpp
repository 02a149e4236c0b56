/*
 * Writes a recognisable signal into a DryLine block by block and checks that it comes back shifted
 * by the delay, with zeros before the start. Each block is written before it is read, so a delay
 * of 0 expects the block just written. The run is a little over three line lengths, which takes it
 * past the line's end several times.
 */
#include "family/DryLine.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct DryCase
{
    int blockSize;
    int delay;
};

std::ostream& operator<< (std::ostream& stream, const DryCase& c)
{
    return stream << "blocks of " << c.blockSize << ", delay " << c.delay;
}

// Blocks that tile the line never wrap; the others wrap at its end once per pass, where the
// delayed read comes in two pieces.
TEST (DryLine, PlaysEveryBlockDelayedAcrossTheLinesEnd)
{
    const std::vector<DryCase> cases {
        { 512, 0 },
        { 512, 4096 },
        { 1000, 1 },
        { 333, 12345 },
        { 8192, family::DryLine::maxDelay },
        { 1000, family::DryLine::maxDelay + 5000 }, // longer delays stop at the longest
    };
    constexpr int total = 3 * family::DryLine::length + 777;
    // Values run from 1 to 65521, so they are exact as floats and never 0, the value expected
    // before the start. The second channel is negated, so swapped channels would fail.
    const auto sampleAt = [] (int ch, int n) { return (ch == 0 ? 1.0f : -1.0f) * (float) (n % 65521 + 1); };

    for (const auto& c : cases)
    {
        auto line = std::make_unique<family::DryLine>();
        const auto delay = std::min (c.delay, family::DryLine::maxDelay);

        for (int start = 0; start < total; start += c.blockSize)
        {
            const auto n = std::min (c.blockSize, total - start);
            juce::AudioBuffer<float> block (2, n);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    block.setSample (ch, i, sampleAt (ch, start + i));

            line->write (block);
            const auto* const* dry = line->delayed (c.delay);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const auto source = start + i - delay;
                    const auto expected = source < 0 ? 0.0f : sampleAt (ch, source);
                    ASSERT_EQ (dry[ch][i], expected) << c << ", channel " << ch << ", sample " << start + i;
                }
        }
    }
}
} // namespace
