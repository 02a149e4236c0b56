#include "family/MeterTap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;

juce::AudioBuffer<float> blockOf (const std::vector<float>& samples, int numChannels = 1)
{
    juce::AudioBuffer<float> buffer (numChannels, (int) samples.size());
    for (int ch = 0; ch < numChannels; ++ch)
        for (size_t i = 0; i < samples.size(); ++i)
            buffer.setSample (ch, (int) i, samples[i]);
    return buffer;
}

float toDb (float gain)
{
    return 20.0f * std::log10 (gain);
}

struct OverCase
{
    const char* name;
    std::vector<std::vector<float>> blocks;
    bool expectOver;
};

TEST (MeterTap, OverFlagFollowsClipAndFlatRunRules)
{
    const std::vector<OverCase> cases {
        { "one sample of 1.01", { { 0.1f, 1.01f, 0.1f } }, true },
        { "one sample of -1.01", { { -1.01f } }, true },
        { "exactly 1.0 alone", { { 0.2f, 1.0f, 0.2f } }, false },
        { "two flat samples", { { 1.0f, 0.9995f, 0.3f } }, false },
        { "three flat samples in one block", { { 0.9995f, -1.0f, 0.9996f } }, true },
        { "three flat samples across a block boundary", { { 0.1f, 0.9995f, 0.9995f }, { 0.9995f, 0.1f } }, true },
        { "flat run broken by a quieter sample", { { 0.9995f, 0.9995f }, { 0.9994f, 0.9995f, 0.9995f } }, false },
    };

    for (const auto& c : cases)
    {
        family::MeterTap tap;
        for (const auto& block : c.blocks)
            tap.feed (blockOf (block), false);

        EXPECT_EQ (tap.take().over, c.expectOver) << c.name;
    }
}

TEST (MeterTap, FlatRunAfterAnOverDoesNotCountTheOverSample)
{
    family::MeterTap tap;
    tap.feed (blockOf ({ 0.9995f, 0.9995f, 1.2f }), false);
    tap.take();
    tap.feed (blockOf ({ 0.2f }), false);
    EXPECT_FALSE (tap.take().over);

    // 1.2 left the run at two, so the next flat sample is the third in a row.
    tap.feed (blockOf ({ 0.9995f, 0.9995f, 1.2f }), false);
    tap.take();
    tap.feed (blockOf ({ 0.9995f }), false);
    EXPECT_TRUE (tap.take().over);
}

TEST (MeterTap, TruePeakFindsTheCrestBetweenSamples)
{
    // Full-scale sines whose samples straddle the crest, half a sample either side: the sample peak is cos (pi f / fs).
    for (const auto cyclesPerSample : { 0.25, 1.0 / 6.0, 0.125, 0.05 })
    {
        const auto phase = pi / 2.0 - pi * cyclesPerSample;
        std::vector<float> sine (2400); // whole periods of every case, so blocks join seamlessly
        for (size_t n = 0; n < sine.size(); ++n)
            sine[n] = (float) std::sin (2.0 * pi * cyclesPerSample * (double) n + phase);

        const auto expectedSamplePeakDb = toDb ((float) std::cos (pi * cyclesPerSample));

        // The sine's onset overshoots between the samples like any step, so the first block only warms up.
        family::MeterTap samplePeakTap, truePeakTap;
        samplePeakTap.feed (blockOf (sine, 2), false);
        truePeakTap.feed (blockOf (sine, 2), true);
        truePeakTap.take();
        truePeakTap.feed (blockOf (sine, 2), true);
        const auto samplePeak = samplePeakTap.take();
        const auto truePeak = truePeakTap.take();

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (toDb (samplePeak.peak[(size_t) ch]), expectedSamplePeakDb, 0.01) << "f/fs " << cyclesPerSample;
            EXPECT_NEAR (toDb (truePeak.peak[(size_t) ch]), 0.0, 0.2) << "f/fs " << cyclesPerSample;
        }
    }
}

TEST (MeterTap, QuarterRateSineShowsMinusThreeSamplePeakAndZeroTruePeak)
{
    std::vector<float> sine (512);
    for (size_t n = 0; n < sine.size(); ++n)
        sine[n] = (n % 4 < 2 ? 1.0f : -1.0f) * 0.70710678f;

    family::MeterTap tap;
    tap.feed (blockOf (sine), false);
    EXPECT_NEAR (toDb (tap.take().peak[0]), -3.0103, 0.01);
    tap.feed (blockOf (sine), true);
    tap.take();
    tap.feed (blockOf (sine), true);
    EXPECT_NEAR (toDb (tap.take().peak[0]), 0.0, 0.2);
}

TEST (MeterTap, TruePeakOfAConstantIsTheConstant)
{
    family::MeterTap tap;
    tap.feed (blockOf (std::vector<float> (256, 0.5f)), true);
    tap.take();
    tap.feed (blockOf (std::vector<float> (256, 0.5f)), true);
    EXPECT_NEAR (tap.take().peak[0], 0.5f, 1.0e-5f);
}

TEST (MeterTap, ReadingTakesAndClearsWhatAccumulated)
{
    family::MeterTap tap;
    auto stereo = blockOf (std::vector<float> (100, 0.0f), 2);
    stereo.setSample (0, 10, -0.25f);
    stereo.setSample (1, 20, 0.75f);
    tap.feed (stereo, false);
    tap.feed (blockOf (std::vector<float> (28, 0.1f), 2), false);

    const auto first = tap.take();
    EXPECT_EQ (first.channels, 2);
    EXPECT_EQ (first.samples, 128);
    EXPECT_FLOAT_EQ (first.peak[0], 0.25f);
    EXPECT_FLOAT_EQ (first.peak[1], 0.75f);

    const auto second = tap.take();
    EXPECT_EQ (second.samples, 0);
    EXPECT_FALSE (second.over);
    EXPECT_EQ (second.peak[0], 0.0f);
    EXPECT_EQ (second.peak[1], 0.0f);
}

TEST (MeterTap, MonoMeasuresOneChannelAndNoChannelsStillCountsTime)
{
    family::MeterTap tap;
    tap.feed (blockOf ({ 0.5f, -0.6f }), false);
    const auto mono = tap.take();
    EXPECT_EQ (mono.channels, 1);
    EXPECT_FLOAT_EQ (mono.peak[0], 0.6f);
    EXPECT_EQ (mono.peak[1], 0.0f);

    tap.feed (juce::AudioBuffer<float> (0, 480), true);
    const auto empty = tap.take();
    EXPECT_EQ (empty.samples, 480);
    EXPECT_EQ (empty.channels, 0);
}
} // namespace
