/*
 * Drives the suppressor with three main tones and a separate sidechain, then checks the gains it
 * reports and the audio it leaves behind. One test demands no cut at all when the key is faint or
 * absent. The other demands a cut at the key's tone that also shows in the audio, with the distant
 * tones unchanged.
 */
#include "tests/dsp/SuppressorTestSupport.h"

#include <gtest/gtest.h>

using namespace suppressortest;

namespace
{
// A decade apart, so a cut centred on 1000 Hz should not reach the other two.
const double mainToneHz[] { 100.0, 1000.0, 10000.0 };

lorvel::SuppressorSettings keySettings (float depth)
{
    auto settings = parameterDefaults();
    settings.key = true;
    settings.depth = depth;
    return settings;
}

Channels threeTones (int numChannels, int numSamples)
{
    Channels main ((size_t) numChannels, std::vector<float> ((size_t) numSamples));
    for (auto& channel : main)
        for (const auto freq : mainToneHz)
            addSine (channel, freq, 0.1f);
    return main;
}
} // namespace

TEST (SuppressorKeyMode, QuietOrMissingSidechainCutsNothing)
{
    const auto length = (int) rate;
    Channels quiet { std::vector<float> ((size_t) length) };
    addSine (quiet[0], 1000.0, 1.0e-4f); // its loudest region stays below -15 dB

    for (const auto& sidechain : { quiet, Channels {} })
    {
        SCOPED_TRACE (sidechain.empty() ? "no sidechain" : "quiet sidechain");
        auto suppressor = makeSuppressor (keySettings (1.0f));
        auto main = threeTones (2, length);
        // The check runs during the stream, not just at its end, and wants exactly 0: a cut may
        // not even begin.
        runInBlocks (*suppressor, main, sidechain, 512, [&] (size_t lastSample)
        {
            ASSERT_EQ (deepestCutDb (reductions (*suppressor), 0.0, rate / 2), 0.0f) << "after sample " << lastSample;
        });
    }
}

TEST (SuppressorKeyMode, LoudSidechainToneMakesRoomAroundItsFrequencyOnly)
{
    for (const auto depth : { 0.5f, 1.0f })
        for (const auto numMain : { 1, 2 })
            for (const auto numSidechain : { 1, 2 })
            {
                SCOPED_TRACE (testing::Message() << "depth " << depth << ", " << numMain << " main and " << numSidechain
                                                 << " sidechain channel(s)");
                // One second to settle, then half a second to measure.
                const auto length = (int) (1.5 * rate);
                auto suppressor = makeSuppressor (keySettings (depth));
                auto main = threeTones (numMain, length);
                const auto input = main;

                // With two sidechain channels only one carries the tone: the key is their mean.
                Channels sidechain ((size_t) numSidechain, std::vector<float> ((size_t) length));
                // The mean of this tone and a silent channel has amplitude 0.25, 6 dB lower, and
                // must still meet the same cut limits.
                addSine (sidechain[0], 1000.0, 0.5f);
                runInBlocks (*suppressor, main, sidechain, 512);

                // At the tone the sidechain's regional level is within a few dB of its loudest, so the cut
                // comes close to the full 24 dB times depth, and never beyond.
                const auto gains = reductions (*suppressor);
                // At depth 0.5 this is -12 dB: the tone must be cut beyond -10.8 dB, and no bin
                // beyond -12.0001.
                const auto fullCut = -24.0f * depth;
                const auto cutAtTone = gains[(size_t) binOf (1000.0)];
                EXPECT_LT (cutAtTone, 0.9f * fullCut);
                EXPECT_GE (deepestCutDb (gains, 0.0, rate / 2), fullCut - 1.0e-4f);

                const auto end = (size_t) length;
                const auto begin = end - (size_t) rate / 2;
                for (size_t c = 0; c < main.size(); ++c)
                    for (const auto freq : mainToneHz)
                    {
                        // Output lags input by frameSize samples, so the input window starts that
                        // much earlier to cover the same stretch. Half a second holds whole
                        // periods of the tones, 50, 500 and 5000, so they do not leak into each
                        // other's measurement.
                        const auto inputBegin = (int) begin - Suppressor::frameSize, inputEnd = (int) end - Suppressor::frameSize;
                        const auto changeDb = testsupport::toDb (testsupport::amplitudeAt (main[c], freq, rate, (int) begin, (int) end)
                                                                 / testsupport::amplitudeAt (input[c], freq, rate, inputBegin, inputEnd));
                        // The measured change must match the reported gain, which ties
                        // reductions() to the audio itself.
                        if (freq == 1000.0)
                            EXPECT_NEAR (changeDb, cutAtTone, 0.5) << "channel " << c;
                        else
                            EXPECT_NEAR (changeDb, 0.0, 0.5) << "channel " << c << " at " << freq << " Hz";
                    }
            }
}
