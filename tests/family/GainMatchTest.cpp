#include "family/GainMatch.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
/** Two seconds of stereo noise for the input, and an output 6 dB quieter on the left and drifting
    on the right, so that the match has something to correct all along. */
struct Signals
{
    juce::AudioBuffer<float> input { 2, 96000 }, output { 2, 96000 };

    Signals()
    {
        std::mt19937 random (3);
        std::normal_distribution<float> noise (0.0f, 0.2f);
        for (int n = 0; n < input.getNumSamples(); ++n)
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto x = noise (random);
                input.setSample (ch, n, x);
                output.setSample (ch, n, ch == 0 ? 0.5f * x : x * (0.5f + 0.3f * (float) n / 96000.0f));
            }
    }
};

/** The output after the match, processed in blocks of the given lengths in turn (cycling). */
juce::AudioBuffer<float> matched (const Signals& signals, const std::vector<int>& blockLengths, float& levelDb)
{
    family::GainMatch match;
    match.prepare (48000.0);
    auto result = signals.output;
    int start = 0;
    for (size_t b = 0; start < result.getNumSamples(); ++b)
    {
        const auto length = std::min (blockLengths[b % blockLengths.size()], result.getNumSamples() - start);
        const float* delayed[] { signals.input.getReadPointer (0, start), signals.input.getReadPointer (1, start) };
        juce::AudioBuffer<float> block (result.getArrayOfWritePointers(), 2, start, length);
        match.process (delayed, block, 0, true, false);
        start += length;
    }
    levelDb = match.levelDb();
    return result;
}
} // namespace

TEST (GainMatch, TheResultIsTheSameBitForBitWhateverTheHostsBlocks)
{
    const Signals signals;
    float expectedLevel = 0.0f;
    const auto expected = matched (signals, { 512 }, expectedLevel);
    ASSERT_GT (expectedLevel, 1.0f) << "the output is quieter: the match must raise it";

    for (const auto& lengths : std::vector<std::vector<int>> { { 1 }, { 7, 100, 441, 32 }, { 2048 }, { 31, 33, 64, 5 } })
    {
        float level = 0.0f;
        const auto output = matched (signals, lengths, level);
        EXPECT_EQ (level, expectedLevel) << "blocks from " << lengths[0];
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < output.getNumSamples(); ++n)
                ASSERT_EQ (output.getSample (ch, n), expected.getSample (ch, n)) << "blocks from " << lengths[0] << ", channel " << ch << ", sample " << n;
    }
}
