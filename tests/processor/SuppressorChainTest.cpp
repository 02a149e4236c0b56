/*
 * Runs whole renders through the processor to check the suppressor's place in the signal chain:
 * its latency, its restarts, which bus it listens to, and the alignment of the bypass and delta
 * paths. Each test sets the parameters, calls prepareToPlay, and then feeds generated noise or
 * tones through rig::render, in some cases flipping a switch at a chosen block start. Depth 0
 * turns the suppressor into a pure delay of one frame, so output can be compared with input sample
 * by sample; depth 100 is used where the cut itself is examined.
 */
#include "tests/support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using rig::Channels;
using rig::makeProcessor;

constexpr double rate = 48000.0;
// One frame is also the latency expected while the suppressor runs, so the tests use it as the
// shift between input and output.
constexpr int frame = LorvelProcessor::Suppressor::frameSize;
// From here on every output sample is the sum of all overlapping frames.
constexpr size_t firstFullyOverlapped = (size_t) (frame + frame - LorvelProcessor::Suppressor::hopSize);

Channels noise (int numChannels, int numSamples, juce::int64 seed)
{
    // A fixed seed makes the signal repeatable. The channels draw in turn from one generator, so
    // they differ and swapped channels would be noticed.
    juce::Random random (seed);
    Channels result ((size_t) numChannels, std::vector<float> ((size_t) numSamples));
    for (auto& channel : result)
        for (auto& x : channel)
            x = 0.2f * (2.0f * random.nextFloat() - 1.0f);
    return result;
}

Channels tones (int numChannels, int numSamples, std::initializer_list<double> freqsHz, float amplitude)
{
    // Zero channels give an empty result, which stands for an absent sidechain. Otherwise all
    // channels carry the same sum of sines, each starting at phase zero.
    Channels result ((size_t) numChannels, std::vector<float> ((size_t) numSamples));
    for (auto& channel : result)
        for (size_t i = 0; i < channel.size(); ++i)
            for (const auto freq : freqsHz)
                channel[i] += amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * freq * (double) i / rate);
    return result;
}

/** The lag in 0..maxLag at which the output correlates best with the input. */
int measuredDelay (const std::vector<float>& input, const std::vector<float>& output, int maxLag)
{
    auto bestLag = 0;
    auto best = -1.0;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        // Starting at the lag keeps the input index from going below zero: at lag 100, output[100]
        // meets input[0]. The output must not be longer than the input.
        for (size_t i = (size_t) lag; i < output.size(); ++i)
            sum += (double) output[i] * input[i - (size_t) lag];
        // On a tie the smaller lag wins.
        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }
    return bestLag;
}

double amplitudeAt (const std::vector<float>& signal, double freqHz, size_t first, size_t end)
{
    // Correlating with both cosine and sine makes the result independent of phase. The factor 2 /
    // length returns a sine's peak value, 0.1 for a tone of 0.1, provided the range holds whole
    // periods; it must not be empty.
    double re = 0.0, im = 0.0;
    for (size_t i = first; i < end; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * freqHz * (double) i / rate;
        re += signal[i] * std::cos (phase);
        im += signal[i] * std::sin (phase);
    }
    return 2.0 * std::hypot (re, im) / (double) (end - first);
}

int binOf (double freqHz)
{
    // Nearest bin: with a frame of 4096, 1000 Hz falls at 85.33 and gives 85.
    return (int) std::lround (freqHz * frame / rate);
}
} // namespace

TEST (SuppressorChain, ReportedLatencyIsTheMeasuredDelay)
{
    for (const auto numChannels : { 1, 2 })
        for (const auto live : { false, true })
            for (const auto blockSize : { 512, 333 })
            {
                SCOPED_TRACE (testing::Message() << numChannels << " channel(s), live " << live << ", blocks of " << blockSize);
                auto processor = makeProcessor (numChannels, 0);
                set (*processor, "supOn", 1.0f);
                // The suppressor runs but cuts nothing, leaving its delay as the sole difference.
                set (*processor, "supDepth", 0.0f);
                set (*processor, "live", live ? 1.0f : 0.0f);
                processor->prepareToPlay (rate, blockSize);

                const auto latency = processor->getLatencySamples();
                EXPECT_EQ (latency, live ? 0 : frame);

                const auto input = noise (numChannels, 4 * frame, 9);
                const auto output = rig::render (*processor, input, {}, rig::fixedBlocks (blockSize));
                // Live mode keeps the suppressor from running although it is switched on.
                EXPECT_EQ (processor->supActive.load(), ! live);

                for (size_t c = 0; c < input.size(); ++c)
                {
                    // The search reaches twice the expected delay, so a longer one than reported
                    // is found as well.
                    EXPECT_EQ (measuredDelay (input[c], output[c], 2 * frame), latency) << "channel " << c;
                    // Live output is valid from the first sample. Otherwise the start is skipped
                    // until the frames fully overlap, which also keeps the shifted input index
                    // from going negative.
                    for (size_t i = live ? 0 : firstFullyOverlapped; i < output[c].size(); ++i)
                        ASSERT_NEAR (output[c][i], input[c][i - (size_t) latency], 1.0e-5f) << "channel " << c << ", sample " << i;
                }
            }
}

TEST (SuppressorChain, EveryActivationStartsFromEmptyDelayLinesBehindTheAlignedInput)
{
    struct Case
    {
        const char* name;
        const char* switchId;
        float activeValue, inactiveValue;
    };
    // Active means the suppressor runs, so the two values are reversed for live.
    const Case cases[] {
        { "suppressor switched off and on", "supOn", 1.0f, 0.0f },
        { "live switched on and off", "live", 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessor (2, 0);
        set (*processor, "supOn", 1.0f);
        set (*processor, "live", 1.0f);
        processor->prepareToPlay (rate, 512);

        const auto input = noise (2, 8 * frame, 5);
        // These must be exact block starts, since the callback compares for equality; a frame that
        // is not a multiple of 512 would leave the switches unset.
        const size_t onAt = (size_t) frame, offAt = (size_t) (3 * frame), onAgainAt = (size_t) (4 * frame);
        const auto output = rig::render (*processor, input, {}, rig::fixedBlocks (512), [&] (size_t start)
        {
            // Live at first, so the suppressor must not run yet even though it is switched on.
            if (start == onAt)
                set (*processor, "live", 0.0f);
            if (start == offAt)
                set (*processor, c.switchId, c.inactiveValue);
            if (start == onAgainAt)
                set (*processor, c.switchId, c.activeValue);
            // The callback comes before its block is processed, so the flag still describes the
            // block before. That is why a switch at onAt shows only for later starts, and one at
            // offAt still reads as active.
            EXPECT_EQ (processor->supActive.load(), start > onAt && (start <= offAt || start > onAgainAt)) << "block at " << start;
        });

        // While the restarted suppressor fills, the input delayed by its latency stands in for it; anything
        // left in its delay lines from the earlier run would show here.
        for (size_t ch = 0; ch < output.size(); ++ch)
            for (size_t i = 0; i < output[ch].size(); ++i)
            {
                // Per sample the switch counts from the start of its own block, unlike the flag
                // above. The earliest running sample is at one frame, so the shifted index below
                // starts at 0.
                const auto running = (i >= onAt && i < offAt) || i >= onAgainAt;
                const auto expected = running ? input[ch][i - (size_t) frame] : input[ch][i];
                ASSERT_NEAR (output[ch][i], expected, 1.0e-5f) << "channel " << ch << ", sample " << i;
            }
    }
}

TEST (SuppressorChain, KeyModeListensToTheSidechainBusOnly)
{
    struct Case
    {
        int numMain, numSidechain;
        float expectedCutAtToneDb; // upper bound when negative, exact 0 otherwise
    };
    const Case cases[] {
        { 1, 1, -20.0f }, { 1, 2, -20.0f }, { 2, 1, -20.0f }, { 2, 2, -20.0f },
        { 2, 0, 0.0f }, // key mode without a sidechain: nothing to make room for
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.numMain << " main, " << c.numSidechain << " sidechain channel(s)");
        auto processor = makeProcessor (c.numMain, c.numSidechain);
        set (*processor, "supOn", 1.0f);
        set (*processor, "supDepth", 100.0f);
        set (*processor, "supKey", 1.0f);
        processor->prepareToPlay (rate, 512);

        const auto length = (int) (1.5 * rate);
        // The main tones lie far from the sidechain's 1000 Hz, so a cut there can only come from
        // the sidechain.
        const auto main = tones (c.numMain, length, { 100.0, 10000.0 }, 0.1f);
        const auto sidechain = tones (c.numSidechain, length, { 1000.0 }, 0.5f);
        const auto output = rig::render (*processor, main, sidechain, rig::fixedBlocks (512));

        // Read after the render, so this is the reduction the suppressor ended with; cuts are
        // negative dB.
        const auto& suppressor = processor->getSuppressor();
        const auto cutAtTone = suppressor.reductionDbAt (binOf (1000.0));
        if (c.expectedCutAtToneDb < 0.0f)
            EXPECT_LT (cutAtTone, c.expectedCutAtToneDb);
        else
            EXPECT_EQ (cutAtTone, 0.0f);

        // The main signal's own tones pass unchanged, one frame late.
        const auto end = (size_t) length, begin = end - (size_t) rate / 2;
        for (size_t ch = 0; ch < output.size(); ++ch)
            for (const auto freq : { 100.0, 10000.0 })
            {
                EXPECT_GT (suppressor.reductionDbAt (binOf (freq)), -0.5f) << freq << " Hz";
                // The input window lies one frame earlier, so both measurements cover the same
                // stretch of signal. Half a second holds 50 periods of 100 Hz and 5000 of 10000
                // Hz, which keeps each tone out of the other's measurement.
                const auto changeDb = 20.0 * std::log10 (amplitudeAt (output[ch], freq, begin, end)
                                                         / amplitudeAt (main[ch], freq, begin - (size_t) frame, end - (size_t) frame));
                EXPECT_NEAR (changeDb, 0.0, 0.5) << "channel " << ch << " at " << freq << " Hz";
            }
    }
}

TEST (SuppressorChain, OwnSignalModeIgnoresTheSidechain)
{
    // The sidechain bus exists and carries a strong tone, but supKey is left at its default.
    auto processor = makeProcessor (2, 2);
    set (*processor, "supOn", 1.0f);
    set (*processor, "supDepth", 100.0f);
    processor->prepareToPlay (rate, 512);

    const auto length = (int) rate;
    rig::render (*processor, noise (2, length, 3), tones (2, length, { 1000.0 }, 0.5f), rig::fixedBlocks (512));

    // Reductions are zero or negative, so the minimum over all bins is the deepest cut.
    auto deepest = 0.0f;
    for (int k = 0; k < LorvelProcessor::Suppressor::numBins; ++k)
        deepest = std::min (deepest, processor->getSuppressor().reductionDbAt (k));
    EXPECT_GT (deepest, -0.5f) << "smooth noise on the main bus is not cut, whatever the sidechain carries";
}

TEST (SuppressorChain, BypassAndDeltaStayAlignedWithTheSuppressorsDelay)
{
    struct Case
    {
        const char* name;
        const char* switchId;
        size_t switchAt;
        bool silenceAfterSwitch;
    };
    // Bypass should go on giving the delayed input after the switch. Delta gives what the
    // processing removed, which at depth 0 is silence.
    const Case cases[] {
        { "bypass switched on while running", "bypass", (size_t) (3 * frame), false },
        { "delta on from the start", "delta", 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessor (2, 0);
        set (*processor, "supOn", 1.0f);
        set (*processor, "supDepth", 0.0f);
        processor->prepareToPlay (rate, 512);
        // The comparison below shifts by one frame, so it means nothing unless this holds.
        ASSERT_EQ (processor->getLatencySamples(), frame);

        const auto input = noise (2, 6 * frame, 13);
        const auto output = rig::render (*processor, input, {}, rig::fixedBlocks (512), [&] (size_t start)
        {
            if (start == c.switchAt)
                set (*processor, c.switchId, 1.0f);
        });

        // At depth 0 the processed path is the input one frame late, so a dry path delayed by the
        // reported latency matches it sample for sample, through the bypass crossfade too.
        for (size_t ch = 0; ch < output.size(); ++ch)
            for (size_t i = firstFullyOverlapped; i < output[ch].size(); ++i)
            {
                // An undelayed dry path would fail in both cases: bypass would jump to input[i],
                // and delta would leave the difference between two unrelated noise samples instead
                // of 0.
                const auto expected = c.silenceAfterSwitch && i >= c.switchAt ? 0.0f : input[ch][i - (size_t) frame];
                ASSERT_NEAR (output[ch][i], expected, 1.0e-4f) << "channel " << ch << ", sample " << i;
            }
    }
}
