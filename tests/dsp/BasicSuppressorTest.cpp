#include "tests/dsp/SuppressorTestSupport.h"

#include <gtest/gtest.h>

using namespace suppressortest;

namespace
{
constexpr int frame = Suppressor::frameSize;
// From here on every output sample is the sum of all 16 overlapping frames.
constexpr size_t firstFullyOverlapped = (size_t) (frame + frame - Suppressor::hopSize);

struct Resonance
{
    double peakDb, q;
};
constexpr Resonance narrowPeak { 12.0, 8.0 };

// The two tones stand well above the noise, which gives the suppressor something to cut when depth
// and threshold let it. The channels get different noise arguments, so a mix-up between them would
// show.
Channels noisyResonances (int numChannels, int numSamples)
{
    Channels main;
    for (int c = 0; c < numChannels; ++c)
    {
        main.push_back (noise (numSamples, 0.05f, 11 + c));
        addSine (main.back(), 700.0, 0.3f);
        addSine (main.back(), 5100.0, 0.2f);
    }
    return main;
}
} // namespace

TEST (BasicSuppressor, NeutralSettingsGiveTheInputDelayedByOneFrame)
{
    enum class Expect { delayedInput, silence };
    struct Case
    {
        const char* name;
        float depth, mix;
        bool delta;
        Expect expect;
    };
    // Each case cancels the effect in a different way: no depth, no wet signal, or only the
    // difference signal while nothing is removed.
    const Case cases[] {
        { "depth 0", 0.0f, 1.0f, false, Expect::delayedInput },
        { "mix 0 at full depth", 1.0f, 0.0f, false, Expect::delayedInput },
        { "delta at depth 0", 0.0f, 1.0f, true, Expect::silence },
    };

    // The block sizes run from single samples to an odd 4099, so the result may not depend on
    // where a block ends.
    for (const auto& c : cases)
        for (const auto numChannels : { 1, 2 })
            for (const auto blockSize : { 1, 100, 512, 4099 })
            {
                SCOPED_TRACE (testing::Message() << c.name << ", " << numChannels << " channel(s), blocks of " << blockSize);
                auto settings = parameterDefaults();
                settings.depth = c.depth;
                settings.mix = c.mix;
                settings.delta = c.delta;
                // The lowest threshold used in these tests, so that the neutral result comes from
                // depth or mix and not from a signal that stays below it.
                settings.threshDb = 0.0f;
                auto suppressor = makeSuppressor (settings);

                const auto input = noisyResonances (numChannels, 5 * frame);
                // Processing is in place, so the input is kept apart for the comparison.
                auto output = input;
                runInBlocks (*suppressor, output, {}, blockSize);

                for (size_t ch = 0; ch < output.size(); ++ch)
                {
                    for (size_t i = 0; i < (size_t) frame; ++i)
                        ASSERT_EQ (output[ch][i], 0.0f) << "sample " << i << " before the first frame";

                    // With mix 0 the output is the dry ring itself; otherwise it has been through the transforms.
                    const auto first = c.mix == 0.0f ? (size_t) frame : firstFullyOverlapped;
                    // The dry path is a plain copy and must match bit for bit; the transforms
                    // round, so they get a small tolerance.
                    const auto tolerance = c.mix == 0.0f ? 0.0f : 2.0e-5f;
                    for (size_t i = first; i < output[ch].size(); ++i)
                    {
                        const auto expected = c.expect == Expect::silence ? 0.0f : input[ch][i - (size_t) frame];
                        ASSERT_NEAR (output[ch][i], expected, tolerance) << "channel " << ch << ", sample " << i;
                    }
                }
            }
}

TEST (BasicSuppressor, ReductionReadsTheLatestFrameWhateverTheBlockSize)
{
    constexpr auto hop = (size_t) Suppressor::hopSize;
    // The first frame is complete after frame samples and another follows per hop: frame + hop - 1
    // samples still give 1, frame + hop give 2.
    const auto framesAfter = [] (size_t numSamples)
    {
        return numSamples < (size_t) frame ? (size_t) 0 : (numSamples - (size_t) frame) / hop + 1;
    };
    auto settings = parameterDefaults();
    settings.depth = 1.0f;
    settings.threshDb = 0.0f;
    // Long enough for 41 frames: the first one and 40 more hops.
    const auto input = noisyResonances (2, frame + 40 * (int) hop);

    // One frame per call: the gains after every frame, from the first on.
    std::vector<std::vector<float>> afterFrames { std::vector<float> (Suppressor::numBins, 0.0f) };
    auto framewise = makeSuppressor (settings);
    auto signal = input;
    runInBlocks (*framewise, signal, {}, (int) hop, [&] (size_t lastSample)
    {
        // Entry k holds the gains after k frames, and entry 0 the zeros before the first. Blocks
        // that complete no frame fail the comparison and add nothing, so no entry is stored twice.
        if (framesAfter (lastSample + 1) == afterFrames.size())
            afterFrames.push_back (reductions (*framewise));
    });
    // 41 frames plus the entry for none make 42.
    ASSERT_EQ (afterFrames.size(), framesAfter (input.front().size()) + 1);
    // If the gains had settled, a reading that lags by one frame would pass the comparison below
    // unnoticed.
    ASSERT_NE (afterFrames.back(), afterFrames[afterFrames.size() - 2]) << "the gains should still move";

    for (const auto blockSize : { 1, 100, 512, 1000, 4099 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        auto suppressor = makeSuppressor (settings);
        signal = input;
        runInBlocks (*suppressor, signal, {}, blockSize, [&] (size_t lastSample)
        {
            // A block of 4099 can complete several frames in one call, and the reading must then
            // be that of the last.
            ASSERT_EQ (reductions (*suppressor), afterFrames[framesAfter (lastSample + 1)]) << "after sample " << lastSample;
        });
    }
}

TEST (BasicSuppressor, SmoothNoiseIsNotCut)
{
    for (const auto releaseMs : { 5.0f, 120.0f, 500.0f })
    {
        SCOPED_TRACE (testing::Message() << "release " << releaseMs << " ms");
        auto settings = parameterDefaults();
        settings.releaseMs = releaseMs;
        auto suppressor = makeSuppressor (settings);

        const auto length = (int) (3.0 * rate);
        Channels main { noise (length, 0.1f, 1), noise (length, 0.1f, 2) };
        auto deepest = 0.0f;
        runInBlocks (*suppressor, main, {}, 512, [&] (size_t lastSample)
        {
            // The first half second is left out so that the start-up does not count. Here rate / 2
            // is a number of samples; in the call below it is the top frequency in Hz.
            if (lastSample > (size_t) rate / 2)
                deepest = std::min (deepest, deepestCutDb (reductions (*suppressor), 0.0, rate / 2));
        });
        EXPECT_GT (deepest, -0.5f);
    }
}

TEST (BasicSuppressor, NarrowResonanceIsCutWhileAnOctaveAwayStaysAlone)
{
    struct Case
    {
        float widthOct;
        Resonance resonance;
    };
    // The greater width is paired with a stronger and broader resonance, so both widths are tried
    // on a peak that has to be cut.
    const Case cases[] { { 0.1f, narrowPeak }, { 0.3f, { 24.0, 4.0 } } };

    for (const auto& c : cases)
        for (const auto resonanceHz : { 800.0, 2000.0, 6000.0 })
        {
            SCOPED_TRACE (testing::Message() << "width " << c.widthOct << " octave, resonance " << c.resonance.peakDb
                                             << " dB, Q " << c.resonance.q << " at " << resonanceHz << " Hz");
            auto settings = parameterDefaults();
            settings.depth = 1.0f;
            settings.threshDb = 3.0f;
            settings.widthOct = c.widthOct;
            auto suppressor = makeSuppressor (settings);

            const auto length = (int) (1.5 * rate);
            Channels main { resonantNoise (length, 0.05f, 3, resonanceHz, c.resonance.peakDb, c.resonance.q),
                            resonantNoise (length, 0.05f, 4, resonanceHz, c.resonance.peakDb, c.resonance.q) };
            auto octaveAwayDeepest = 0.0f;
            runInBlocks (*suppressor, main, {}, 512, [&] (size_t lastSample)
            {
                if (lastSample < (size_t) rate / 2)
                    return;
                const auto gains = reductions (*suppressor);
                // Looks 10 percent to either side of one octave below and above: for 2000 Hz that
                // is 900 to 1100 and 3600 to 4400 Hz. The minimum is kept over the run, so a brief
                // cut there fails too.
                octaveAwayDeepest = std::min ({ octaveAwayDeepest,
                                                deepestCutDb (gains, resonanceHz / 2.0 * 0.9, resonanceHz / 2.0 * 1.1),
                                                deepestCutDb (gains, resonanceHz * 2.0 * 0.9, resonanceHz * 2.0 * 1.1) });
            });

            // The cut at the resonance itself is read once, from the state at the end of the run.
            EXPECT_LT (suppressor->reductionDbAt (binOf (resonanceHz)), -6.0f);
            EXPECT_GT (octaveAwayDeepest, -0.5f);
        }
}

TEST (BasicSuppressor, SensitivityPointsAtMinus24SwitchItOff)
{
    auto settings = parameterDefaults();
    settings.depth = 1.0f;
    settings.threshDb = 0.0f;
    // Depth and threshold above ask for the strongest action, so only these points can hold the
    // gains at exactly 0 dB.
    settings.sensitivityDb.fill (-24.0f);
    auto suppressor = makeSuppressor (settings);

    auto main = noisyResonances (2, (int) rate);
    runInBlocks (*suppressor, main, {}, 512, [&] (size_t lastSample)
    {
        ASSERT_EQ (deepestCutDb (reductions (*suppressor), 0.0, rate / 2), 0.0f) << "after sample " << lastSample;
    });
}

TEST (BasicSuppressor, BandLimitsFadeOverHalfAnOctave)
{
    struct Case
    {
        const char* name;
        float lowHz, highHz;
        double resonanceHz;
        bool treated;
    };
    // The resonances fall at about 637, 1414, 6277 and 2828 Hz. Those outside the limits are
    // further away than the half octave of the fade, so they must be left entirely alone.
    const Case cases[] {
        { "0.65 octave below the low limit", 1000.0f, 20000.0f, 1000.0 * std::exp2 (-0.65), false },
        { "half an octave above the low limit", 1000.0f, 20000.0f, 1000.0 * std::exp2 (0.5), true },
        { "0.65 octave above the high limit", 20.0f, 4000.0f, 4000.0 * std::exp2 (0.65), false },
        { "half an octave below the high limit", 20.0f, 4000.0f, 4000.0 * std::exp2 (-0.5), true },
    };

    constexpr auto length = (int) (1.5 * rate);
    // Builds a new suppressor and the same kind of signal on each call, so the two runs of a case
    // differ only in the band limits.
    auto finalGains = [] (const lorvel::SuppressorSettings& settings, double resonanceHz)
    {
        auto suppressor = makeSuppressor (settings);
        Channels main { resonantNoise (length, 0.05f, 5, resonanceHz, narrowPeak.peakDb, narrowPeak.q) };
        runInBlocks (*suppressor, main, {}, 512);
        return reductions (*suppressor);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto settings = parameterDefaults();
        settings.depth = 1.0f;
        settings.threshDb = 3.0f;
        settings.widthOct = 0.1f;
        // The reference run keeps the default limits. It must show a real cut, or the zero
        // expected for untreated cases would prove nothing.
        const auto unlimited = finalGains (settings, c.resonanceHz)[(size_t) binOf (c.resonanceHz)];
        ASSERT_LT (unlimited, -6.0f) << "the resonance must be cut without limits";

        settings.lowHz = c.lowHz;
        settings.highHz = c.highHz;
        const auto limited = finalGains (settings, c.resonanceHz)[(size_t) binOf (c.resonanceHz)];
        if (c.treated)
            EXPECT_NEAR (limited, unlimited, 0.25f);
        else
            EXPECT_EQ (limited, 0.0f);
    }
}

TEST (BasicSuppressor, NoBinIsEverCutByMoreThan24Db)
{
    // The fixed seed repeats the same eight trials on each run, so a failure can be reproduced.
    juce::Random random (77);
    for (int trial = 0; trial < 8; ++trial)
    {
        auto settings = parameterDefaults();
        // Depth lies from 0.5 to 1, the threshold from 0 to 3 dB and the width from 0.01 to 1
        // octave: strong settings that push towards the limit.
        settings.depth = 0.5f + 0.5f * random.nextFloat();
        settings.threshDb = 3.0f * random.nextFloat();
        settings.widthOct = 0.01f + 0.99f * random.nextFloat();
        settings.attackMs = 1.0f;
        settings.key = random.nextBool();
        // The points are spread from -24 to 12, so bins are made both less and more sensitive.
        for (auto& point : settings.sensitivityDb)
            point = -24.0f + 36.0f * random.nextFloat();
        SCOPED_TRACE (testing::Message() << "trial " << trial << ": depth " << settings.depth << ", threshold "
                                         << settings.threshDb << ", width " << settings.widthOct << ", key " << settings.key);

        auto suppressor = makeSuppressor (settings);
        auto main = noisyResonances (2, (int) rate);
        for (auto& channel : main)
            addSine (channel, 1000.0 + 3000.0 * random.nextDouble(), 0.5f);
        // The sidechain is passed in each trial, and the random key switch decides what the
        // settings ask for. Its two tones differ from those in the main signal.
        Channels sidechain { std::vector<float> (main[0].size()) };
        addSine (sidechain[0], 300.0, 1.0f);
        addSine (sidechain[0], 3000.0, 1.0f);

        auto deepest = 0.0f;
        runInBlocks (*suppressor, main, sidechain, 256, [&] (size_t)
        {
            deepest = std::min (deepest, deepestCutDb (reductions (*suppressor), 0.0, rate / 2));
        });
        // The margin of 0.0001 dB allows for rounding at the limit.
        EXPECT_GE (deepest, -24.0f - 1.0e-4f);
        EXPECT_LT (deepest, -3.0f) << "the case should cut something";
    }
}

TEST (BasicSuppressor, WithoutMainChannelsTheFramesAreSilentInBothModes)
{
    for (const auto key : { false, true })
    {
        SCOPED_TRACE (key ? "key mode" : "own signal");
        auto settings = parameterDefaults();
        settings.key = key;
        settings.depth = 1.0f;
        auto suppressor = makeSuppressor (settings);

        // A loud sidechain in key mode still shapes the gains; only the missing main channels are silent.
        auto tone = std::vector<float> ((size_t) (4 * frame));
        addSine (tone, 1000.0, 1.0f);
        for (size_t start = 0; start < tone.size(); start += 512)
        {
            const float* sidechain[] { tone.data() + start };
            suppressor->process (nullptr, 0, 512, key ? sidechain : nullptr, key ? 1 : 0);
        }

        const auto gains = reductions (*suppressor);
        for (size_t k = 0; k < gains.size(); ++k)
        {
            ASSERT_TRUE (std::isfinite (gains[k])) << "bin " << k;
            if (! key)
            {
                ASSERT_EQ (gains[k], 0.0f) << "bin " << k;
            }
        }
        if (key)
        {
            EXPECT_LT (deepestCutDb (gains, 900.0, 1100.0), -1.0f) << "the sidechain should still cut";
        }
    }
}
