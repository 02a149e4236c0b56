#include "family/MeterTap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <sstream>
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

double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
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
        { "flat run broken by a whole quiet block", { { 0.9995f, 0.9995f }, { 0.5f, -0.5f }, { 0.9995f } }, false },
        { "an empty block keeps the run", { { 0.9995f, 0.9995f }, {}, { 0.9995f } }, true },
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

/** The interpolator as designed, built here from its definition in double precision: a 127-tap Blackman-windowed
    sinc cut at the incoming Nyquist frequency; tap k of branch j is element 4k + j. Branches are not yet scaled. */
std::array<double, 128> designedTaps()
{
    constexpr int numTaps = 127, centre = 63;
    std::array<double, 128> taps {};
    for (int i = 0; i < numTaps; ++i)
    {
        const auto x = (i - centre) * pi / 4.0;
        const auto window = 0.42 - 0.5 * std::cos (2.0 * pi * i / (numTaps - 1)) + 0.08 * std::cos (4.0 * pi * i / (numTaps - 1));
        taps[(size_t) i] = (i == centre ? 1.0 : std::sin (x) / x) * window;
    }
    return taps;
}

/** The largest magnitude the designed detector sees in samples first .. first + length - 1 of the steady sine
    amplitude * cos (w (n - crest)): the samples themselves and the outputs of the four branches, each scaled to unity
    at 0 Hz. The branches are evaluated through their frequency response, a different route from the detector's
    running convolution. */
double designedTruePeak (const std::array<double, 128>& taps, double cyclesPerSample, double amplitude, double crest, int first, int length)
{
    const auto w = 2.0 * pi * cyclesPerSample;
    double peak = 0.0;
    for (int n = first; n < first + length; ++n)
        peak = std::max (peak, std::abs (amplitude * std::cos (w * (n - crest))));

    for (int branch = 0; branch < 4; ++branch)
    {
        double gainAtZero = 0.0;
        std::complex<double> response;
        for (int k = 0; k < 32; ++k)
        {
            gainAtZero += taps[(size_t) (4 * k + branch)];
            response += taps[(size_t) (4 * k + branch)] * std::polar (1.0, -w * k);
        }
        response /= gainAtZero;

        for (int n = first; n < first + length; ++n)
            peak = std::max (peak, std::abs (amplitude * std::abs (response) * std::cos (w * (n - crest) + std::arg (response))));
    }
    return peak;
}

TEST (MeterTap, TruePeakOfSinesFallsShortOfTheirAmplitudeOnlyAsTheDesignedInterpolatorDoes)
{
    // Up to 0.45 of the rate, where the interpolator's roll-off shows and another window or cut-off reads differently.
    const double cyclesPerSample[] { 0.05, 0.125, 0.2, 0.25, 0.3, 0.35, 0.4, 0.42, 0.45 };
    // Where a crest falls, in samples after a sample: on it, on a quarter-sample point, between two of them
    // (the worst place for four-times oversampling), midway between samples, and anywhere.
    const double crestOffsets[] { 0.0, 0.25, 0.125, 0.5, 0.3 };
    const double levelsDbfs[] { 0.0, -6.0 };
    // The detector's float taps and sums stay within a few millionths of a dB of the design.
    constexpr double roundingDb = 0.0005;
    // The history is full of the sine well before the measured block, which then spans a whole period.
    constexpr int warmUp = 64;
    const auto taps = designedTaps();

    for (const auto f : cyclesPerSample)
    {
        for (const auto crest : crestOffsets)
        {
            for (const auto levelDbfs : levelsDbfs)
            {
                const auto amplitude = std::pow (10.0, levelDbfs / 20.0);
                const auto length = (int) std::ceil (1.0 / f);
                std::vector<float> sine ((size_t) (warmUp + length));
                for (size_t n = 0; n < sine.size(); ++n)
                    sine[n] = (float) (amplitude * std::cos (2.0 * pi * f * ((double) n - crest)));

                family::MeterTap tap;
                tap.feed (blockOf ({ sine.begin(), sine.begin() + warmUp }, 2), true);
                tap.take();
                tap.feed (blockOf ({ sine.begin() + warmUp, sine.end() }, 2), true);
                const auto reading = tap.take();

                const auto designedShortfallDb = levelDbfs - toDb (designedTruePeak (taps, f, amplitude, crest, warmUp, length));
                std::ostringstream where;
                where << "f/fs " << f << ", crest " << crest << " samples after a sample, " << levelDbfs << " dBFS";
                for (int ch = 0; ch < 2; ++ch)
                    EXPECT_NEAR (levelDbfs - toDb ((double) reading.peak[(size_t) ch]), designedShortfallDb, roundingDb) << where.str();
            }
        }
    }
}

TEST (MeterTap, QuarterRateSineShowsMinusThreeDbAsSamplePeak)
{
    std::vector<float> sine (512);
    for (size_t n = 0; n < sine.size(); ++n)
        sine[n] = (n % 4 < 2 ? 1.0f : -1.0f) * 0.70710678f;

    family::MeterTap tap;
    tap.feed (blockOf (sine), false);
    EXPECT_NEAR (toDb (tap.take().peak[0]), -3.0103, 0.01);
}

// The scan runs in wide steps with a tail; the peak is found wherever it sits and whatever its sign.
TEST (MeterTap, SamplePeakIsTheLargestMagnitudeWhereverItSits)
{
    for (const int length : { 1, 15, 16, 17, 63, 512 })
        for (int position = 0; position < length; position += std::max (1, length / 9))
            for (const float sign : { 1.0f, -1.0f })
            {
                std::vector<float> samples ((size_t) length);
                for (int i = 0; i < length; ++i)
                    samples[(size_t) i] = (i % 2 == 0 ? 0.25f : -0.25f) * (float) (i % 3) / 3.0f;
                samples[(size_t) position] = sign * 0.7f;

                family::MeterTap tap;
                tap.feed (blockOf (samples), false);
                EXPECT_EQ (tap.take().peak[0], 0.7f) << "length " << length << ", peak at " << position << ", sign " << sign;
            }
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
