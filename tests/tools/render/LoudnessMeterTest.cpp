#include "render/LoudnessMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double minusInfinity = -std::numeric_limits<double>::infinity();

/** Mean square (summed over channels) that reads `lufs`. */
double powerOf (double lufs)
{
    return std::pow (10.0, (lufs + 0.691) / 10.0);
}

double loudnessOfMean (const std::vector<double>& powers)
{
    double sum = 0.0;
    for (auto p : powers)
        sum += p;
    return -0.691 + 10.0 * std::log10 (sum / (double) powers.size());
}

/** A 1 kHz sine of `dbfs` peak in the channels `on` says, `seconds` long, then as much silence. */
juce::AudioBuffer<float> sine (std::vector<bool> on, double sampleRate, double dbfs, double seconds, double silentSeconds = 0.0)
{
    const auto length = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> buffer ((int) on.size(), length + (int) (sampleRate * silentSeconds));
    buffer.clear();
    const auto amplitude = std::pow (10.0, dbfs / 20.0);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int n = 0; on[(size_t) ch] && n < length; ++n)
            buffer.setSample (ch, n, (float) (amplitude * std::sin (2.0 * pi * 1000.0 * n / sampleRate)));
    return buffer;
}

double measure (const juce::AudioBuffer<float>& signal, double sampleRate, int blockSize)
{
    render::LoudnessMeter meter (sampleRate);
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, signal.getNumSamples() - start);
        const juce::AudioBuffer<float> block (const_cast<float* const*> (signal.getArrayOfReadPointers()), signal.getNumChannels(), start, n);
        meter.add (block);
    }
    return meter.integratedLoudness();
}
} // namespace

// The measure sums the channels' powers with weight 1: a sine at -20 dBFS in both channels of a
// stereo signal reads -20 LUFS, in one channel or in mono 3 dB less. Blocks handed over in odd
// sizes must not shift the 100 ms steps.
TEST (LoudnessMeter, SineAtMinus20dBFSPerChannelLayout)
{
    struct Case
    {
        const char* name;
        std::vector<bool> channelsOn;
        double sampleRate;
        int blockSize;
        double expectedLufs;
    };
    const Case cases[] {
        { "stereo 48 kHz", { true, true }, 48000.0, 512, -20.0 },
        { "stereo 48 kHz, blocks of 37", { true, true }, 48000.0, 37, -20.0 },
        { "stereo 44.1 kHz", { true, true }, 44100.0, 4410, -20.0 },
        { "stereo 96 kHz, one block", { true, true }, 96000.0, 1 << 20, -20.0 },
        { "left only", { true, false }, 48000.0, 512, -23.01 },
        { "right only", { false, true }, 48000.0, 1000, -23.01 },
        { "mono", { true }, 48000.0, 512, -23.01 },
        { "mono 44.1 kHz", { true }, 44100.0, 333, -23.01 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (measure (sine (c.channelsOn, c.sampleRate, -20.0, 5.0), c.sampleRate, c.blockSize), c.expectedLufs, 0.1) << c.name;
}

TEST (LoudnessMeter, SilenceAndShortSignalsHaveNoLoudness)
{
    EXPECT_EQ (measure (sine ({ true, true }, 48000.0, -20.0, 0.0, 3.0), 48000.0, 512), minusInfinity) << "silence";
    EXPECT_EQ (measure (sine ({ true, true }, 48000.0, -20.0, 0.39), 48000.0, 512), minusInfinity) << "shorter than one block";
    EXPECT_GT (measure (sine ({ true, true }, 48000.0, -20.0, 0.4), 48000.0, 512), -20.5) << "exactly one block";
    // Blocks of silence after the tone fall under the absolute gate; of the 30 blocks that start
    // within the tone's 3 s, the last three hold 3/4, 2/4 and 1/4 of it.
    const auto expected = -20.0 + 10.0 * std::log10 ((27.0 + 0.75 + 0.5 + 0.25) / 30.0);
    EXPECT_NEAR (measure (sine ({ true, true }, 48000.0, -20.0, 3.0, 6.0), 48000.0, 512), expected, 0.02);
}

// Block loudness in, integrated loudness out: the absolute gate drops blocks at or under -70 LUFS,
// the relative gate those more than 10 LU under the absolutely gated mean.
TEST (LoudnessMeter, GatesBlocks)
{
    struct Case
    {
        const char* name;
        std::vector<double> blockLufs;
        std::vector<double> kept; // the blocks whose mean power gives the answer
    };
    const Case cases[] {
        { "quiet blocks dropped by the relative gate", { -20, -20, -40, -40 }, { -20, -20 } },
        { "blocks within 10 LU all kept", { -20, -25, -28 }, { -20, -25, -28 } },
        { "a block just above the relative gate kept", { -20, -29 }, { -20, -29 } },
        { "a block below the absolute gate dropped before the mean", { -60, -75, -75, -75 }, { -60 } },
        { "just above -70 passes the absolute gate", { -69.9 }, { -69.9 } },
    };
    for (const auto& c : cases)
    {
        std::vector<double> blocks, kept;
        for (auto l : c.blockLufs)
            blocks.push_back (powerOf (l));
        for (auto l : c.kept)
            kept.push_back (powerOf (l));
        EXPECT_NEAR (render::LoudnessMeter::gatedLoudness (blocks), loudnessOfMean (kept), 1.0e-9) << c.name;
    }

    EXPECT_EQ (render::LoudnessMeter::gatedLoudness ({}), minusInfinity);
    EXPECT_EQ (render::LoudnessMeter::gatedLoudness ({ powerOf (-70.1), 0.0 }), minusInfinity);
}
