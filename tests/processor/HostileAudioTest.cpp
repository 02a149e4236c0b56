#include "dsp/SampleSanitiser.h"
#include "tests/support/ProcessorRig.h"

#include <cmath>
#include <limits>

namespace
{
using rig::Channels;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int numSamples = 16 * blockSize + 4 * LorvelProcessor::Suppressor::frameSize;
constexpr size_t hostileBlockStart = 6 * blockSize;

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

std::unique_ptr<LorvelProcessor> preparedWithEveryFeature (int numSidechain, bool key)
{
    auto processor = rig::makeProcessor (2, numSidechain);
    rig::setEveryFeature (*processor);
    rig::set (*processor, "supKey", key ? 1.0f : 0.0f);
    processor->prepareToPlay (rate, blockSize);
    processor->ioStage().truePeak.store (true);
    return processor;
}

long firstDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from = 0)
{
    for (size_t i = from; i < a.size(); ++i)
        if (a[i] != b[i])
            return (long) i;
    return -1;
}
} // namespace

// Host audio is tamed at the door: NaN and infinity count as silence, absurd levels are limited to
// +120 dBFS. The output is then the one the tamed audio gives, sample for sample, and always finite.
TEST (HostileAudio, HostileInputActsAsItsTamedVersionAndLeavesNoTrace)
{
    constexpr auto limit = lorvel::loudestSample;
    constexpr auto huge = std::numeric_limits<float>::max();
    struct Case
    {
        const char* name;
        size_t channel; // 0 and 1 main, 2 sidechain
        float value, tamed;
        int length;
        bool key;
    };
    const Case cases[] {
        { "one NaN", 0, notANumber, 0.0f, 1, false },
        { "one +inf", 1, inf, 0.0f, 1, false },
        { "one -inf", 0, -inf, 0.0f, 1, false },
        { "a block of NaN", 0, notANumber, 0.0f, blockSize, false },
        { "a block of +inf", 1, inf, 0.0f, blockSize, false },
        { "a block of the largest float", 0, -huge, -limit, blockSize, false },
        { "a block at the limit stays as it is", 1, -limit, -limit, blockSize, false },
        { "one step beyond the limit", 0, std::nextafter (limit, huge), limit, 1, false },
        { "NaN in the key", 2, notANumber, 0.0f, 1, true },
        { "a block of -inf in the key", 2, -inf, 0.0f, blockSize, true },
        { "a block of 1e30 in the key", 2, 1.0e30f, limit, blockSize, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto all = rig::programme (3, numSamples, rate, 7);
        Channels main { all[0], all[1] }, sidechain { all[2] };
        auto tamed = std::make_pair (main, sidechain);
        auto& target = c.channel < 2 ? main[c.channel] : sidechain[0];
        auto& tamedTarget = c.channel < 2 ? tamed.first[c.channel] : tamed.second[0];
        for (size_t i = hostileBlockStart + 17; i < hostileBlockStart + 17 + (size_t) c.length; ++i)
        {
            target[i] = c.value;
            tamedTarget[i] = c.tamed;
        }

        auto hostile = preparedWithEveryFeature (1, c.key);
        auto reference = preparedWithEveryFeature (1, c.key);
        const auto out = rig::render (*hostile, main, sidechain, rig::fixedBlocks (blockSize));
        const auto expected = rig::render (*reference, tamed.first, tamed.second, rig::fixedBlocks (blockSize));

        for (size_t ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (rig::firstAbnormal (out[ch]), -1) << "channel " << ch;
            EXPECT_EQ (firstDifference (out[ch], expected[ch]), -1) << "channel " << ch;
        }
    }
}

// The limit is low enough: noise at the limit through every gain at its maximum stays finite.
TEST (HostileAudio, NoGainStageOverflowsAtTheLimit)
{
    auto processor = rig::makeProcessor (2, 0);
    rig::setEveryFeature (*processor);
    for (int band = 0; band < lorvel::numBands; ++band)
    {
        rig::set (*processor, lorvelparams::bandId (band, "gain"), 24.0f);
        rig::set (*processor, lorvelparams::bandId (band, "dynRange"), 24.0f);
        rig::set (*processor, lorvelparams::bandId (band, "q"), 0.1f);
    }
    rig::set (*processor, "inGain", 24.0f);
    rig::set (*processor, "out", 18.0f);
    processor->prepareToPlay (rate, blockSize);

    juce::Random random (13);
    Channels loud (2, std::vector<float> ((size_t) numSamples));
    for (auto& channel : loud)
        for (auto& x : channel)
            x = random.nextBool() ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();

    const auto out = rig::render (*processor, loud, {}, rig::fixedBlocks (blockSize));
    for (size_t ch = 0; ch < 2; ++ch)
        EXPECT_EQ (rig::firstAbnormal (out[ch]), -1) << "channel " << ch;
}

// Flush-to-zero is on while processing: subnormal input makes the same output as silence, and a
// decaying tail never leaves a subnormal value in the output (the sign that the filters' own
// states are not crawling through the slow subnormal range either).
TEST (HostileAudio, SubnormalInputSoundsLikeSilence)
{
    juce::Random random (11);
    Channels subnormal (2, std::vector<float> ((size_t) numSamples));
    for (auto& channel : subnormal)
        for (auto& x : channel)
            x = (2.0f * random.nextFloat() - 1.0f) * std::numeric_limits<float>::min() * 0.5f;
    const Channels silence (2, std::vector<float> ((size_t) numSamples, 0.0f));

    auto tiny = preparedWithEveryFeature (0, false);
    auto quiet = preparedWithEveryFeature (0, false);
    const auto out = rig::render (*tiny, subnormal, {}, rig::fixedBlocks (blockSize));
    const auto expected = rig::render (*quiet, silence, {}, rig::fixedBlocks (blockSize));
    for (size_t ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (rig::firstAbnormal (out[ch]), -1) << "channel " << ch;
        EXPECT_EQ (firstDifference (out[ch], expected[ch]), -1) << "channel " << ch;
    }

    // A loud burst, then a long silence in which every state decays towards zero.
    auto decaying = preparedWithEveryFeature (0, false);
    auto burstThenSilence = rig::programme (2, numSamples, rate, 5);
    for (auto& channel : burstThenSilence)
        std::fill (channel.begin() + 2 * blockSize, channel.end(), 0.0f);
    const auto tail = rig::render (*decaying, burstThenSilence, {}, rig::fixedBlocks (blockSize));
    for (size_t ch = 0; ch < 2; ++ch)
        EXPECT_EQ (rig::firstAbnormal (tail[ch]), -1) << "channel " << ch;
}

// Full bypass stops the chain; when it ends, nothing from before the bypass may come back out of the
// suppressor's or the delta stage's delay lines, even with the latency at 4096 samples.
TEST (HostileAudio, LeavingFullBypassReplaysNothingFromBeforeIt)
{
    for (const auto delta : { false, true })
    {
        SCOPED_TRACE (delta ? "delta on" : "delta off");
        auto processor = rig::makeProcessor (2, 0);
        rig::set (*processor, "supOn", 1.0f);
        rig::set (*processor, "delta", delta ? 1.0f : 0.0f);
        // A narrow low bell rings for longer than the suppressor's delay.
        for (const auto& [id, value] : { std::pair { "b1on", 1.0f }, { "b1type", 0.0f }, { "b1freq", 40.0f }, { "b1gain", 12.0f }, { "b1q", 18.0f } })
            rig::set (*processor, id, value);
        processor->handleUpdateNowIfNeeded();
        processor->prepareToPlay (rate, blockSize);
        ASSERT_EQ (processor->getLatencySamples(), LorvelProcessor::Suppressor::latencySamples);

        // Loud audio, then bypass (fade of 8 ms, then fully bypassed) and silence from then on.
        constexpr size_t bypassFrom = 8 * blockSize, silentFrom = 12 * blockSize, bypassUntil = 20 * blockSize;
        auto signal = rig::programme (2, numSamples, rate, 9);
        for (auto& channel : signal)
            std::fill (channel.begin() + (long) silentFrom, channel.end(), 0.0f);

        const auto out = rig::render (*processor, signal, {}, rig::fixedBlocks (blockSize), [&] (size_t start)
                                      {
                                          if (start == bypassFrom)
                                              rig::set (*processor, "bypass", 1.0f);
                                          if (start == bypassUntil)
                                              rig::set (*processor, "bypass", 0.0f);
                                      });

        // The dry line still holds loud input until `latency` samples after it went silent.
        const auto quietFrom = std::max (bypassUntil, silentFrom + (size_t) LorvelProcessor::Suppressor::latencySamples);
        for (size_t ch = 0; ch < 2; ++ch)
            for (auto i = quietFrom; i < out[ch].size(); ++i)
                ASSERT_EQ (out[ch][i], 0.0f) << "channel " << ch << ", sample " << i << " of a silent input";
    }
}
