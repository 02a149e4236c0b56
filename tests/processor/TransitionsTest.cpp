/*
 * Switches bypass, Live or Suppress while a processor renders noise or a tone, and compares the
 * output with the input delayed by the amount the path should have at each sample. A processor is
 * set up and prepared, and parameters then change only between blocks, from the callback the
 * render helper runs with each block's start. In three of the tests the suppressor has depth 0 and
 * acts as a plain delay, so the expected signal follows from the input by arithmetic. The dynamic
 * band test instead measures the level of a steady tone.
 */
#include "TransitionRig.h"

#include <gtest/gtest.h>

using namespace transition;

TEST (Transitions, LeavingBypassWithTheSuppressorOnKeepsTheLevelAndTheWaveform)
{
    // Bypass runs from sample 48000 to 72000, which are blocks 100 and 150 of 480 samples, so both
    // switches fall exactly on a block start.
    constexpr size_t bypassOn = second, bypassOff = 3 * second / 2;
    constexpr size_t window = second / 100;
    const auto input = noise (2, 3 * second, 0.2f, 35);
    const auto reference = delayedBy (input, [] (size_t) { return latency; });
    const auto ownLargestStep = largestStep (input, 0);

    for (const auto gainMatch : { false, true })
    {
        SCOPED_TRACE (gainMatch ? "gain match on" : "gain match off");
        auto processor = delayingProcessor ({ { "gainMatch", gainMatch ? 1.0f : 0.0f } }, 480);
        std::vector<Event> events { { "bypass", 1.0f, bypassOn }, { "bypass", 0.0f, bypassOff } };
        const auto output = renderWithEvents (*processor, input, 480, events);
        // Rendering moves an event's `at` to the start of its block, so this holds only if the
        // switch was already on a boundary.
        ASSERT_EQ (events.back().at, bypassOff);

        // The windows run from the switch into bypass to the end, so they cover both fades. If
        // half a window dropped out, its power would halve and read 10 * log10 (0.5), about -3 dB,
        // well outside the 1 dB allowed.
        for (auto from = bypassOn; from + window <= output[0].size(); from += window)
        {
            const auto changeDb = 10.0 * std::log10 (powerOf (output, from, from + window) / powerOf (reference, from, from + window));
            ASSERT_NEAR (changeDb, 0.0, 1.0) << "10 ms window at " << (double) from / rate << " s";
        }
        // Beyond the suppressor's resynthesis error, no step larger than the input's own.
        EXPECT_LE (largestStep (output, bypassOn), ownLargestStep + 1.0e-4);
    }
}

TEST (Transitions, SwitchingTheSuppressorKeepsDeltaSilentAndBypassInStep)
{
    constexpr int blockSize = 128;
    constexpr size_t first = 375 * blockSize, then = 650 * blockSize; // at 1 s and about 1.7 s
    // At 48 kHz 8 ms is 384 samples, three blocks, so the suppressor switches a third of the way
    // through the fade.
    constexpr auto fadeStart = (size_t) blockSize; // a bypass fade of 8 ms is still running a block later
    struct Case
    {
        const char* name;
        const char* id;
        // The off value is the one that stops the suppressor, not the switch's own off: for Live
        // that is 1, for Suppress 0.
        float offValue, onValue;
        bool delta;
    };
    const Case cases[] {
        { "Live on and off, delta on", "live", 1.0f, 0.0f, true },
        { "Suppress off and on, delta on", "supOn", 0.0f, 1.0f, true },
        { "Live on and off, bypass fading", "live", 1.0f, 0.0f, false },
        { "Suppress off and on, bypass fading", "supOn", 0.0f, 1.0f, false },
    };
    const auto input = noise (2, 5 * second / 2, 0.25f, 37);
    // The suppressor runs from the start, stops at `first` and starts again at `then`.
    const auto reference = delayedBy (input, [&] (size_t i) { return i < first || i >= then ? latency : 0; });
    const auto silenceFloor = std::pow (10.0f, -90.0f / 20.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<Event> events { { c.id, c.offValue, first }, { c.id, c.onValue, then } };
        if (! c.delta)
        {
            // The order in the list does not matter, as each block looks through all events. These
            // two come one block before the switches above.
            events.push_back ({ "bypass", 1.0f, first - fadeStart });
            events.push_back ({ "bypass", 0.0f, then - fadeStart });
        }
        auto processor = delayingProcessor ({ { "delta", c.delta ? 1.0f : 0.0f } }, blockSize);
        const auto output = renderWithEvents (*processor, input, blockSize, events);

        // From just before the first switch: the start after prepare is another test's.
        for (size_t ch = 0; ch < output.size(); ++ch)
            for (auto i = first - fadeStart; i < output[ch].size(); ++i)
            {
                if (c.delta)
                {
                    // Depth 0 removes nothing, so delta is silent only while the two paths it
                    // compares have the same delay. A single sample of offset would leave noise
                    // far above the floor of about 0.00003.
                    ASSERT_LT (std::abs (output[ch][i]), silenceFloor) << "channel " << ch << ", sample " << i;
                }
                else
                {
                    // The reference jumps from one delay to the other at the exact sample of the
                    // switch, so a change one block late would fail here.
                    ASSERT_NEAR (output[ch][i], reference[ch][i], 1.0e-4f) << "channel " << ch << ", sample " << i;
                }
            }
    }
}

TEST (Transitions, ADynamicBandKeepsItsCutThroughBypass)
{
    constexpr int blockSize = 480; // ten periods of the tone
    auto processor = rig::makeProcessor (2, 0);
    // The static gain is 0, so any change in level comes from the dynamic range of -6 dB.
    for (const auto& [id, value] : { std::pair { "b1on", 1.0f }, { "b1type", 0.0f }, { "b1freq", 1000.0f }, { "b1gain", 0.0f }, { "b1q", 1.0f },
                                     { "b1dynOn", 1.0f }, { "b1dynRange", -6.0f }, { "b1dynThresh", -14.0f }, { "b1dynAttack", 100.0f },
                                     { "b1dynRelease", 1000.0f } })
        rig::set (*processor, id, value);
    processor->prepareToPlay (rate, blockSize);

    // A tone at the band's centre, about 5 dB above the knee: the band cuts its full 6 dB.
    Channels tone (2, std::vector<float> (3 * second));
    // A peak of 0.5 is an RMS of 0.354, or -9 dB, which is 5 dB above the threshold of -14.
    for (auto& channel : tone)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) i / rate);

    // Both are multiples of 480. The callback compares block starts for equality, so a value
    // between two starts would never match and its reading would be skipped.
    constexpr size_t bypassOn = 2 * second, bypassOff = 5 * second / 2;
    float offsetAfterWaking = 0.0f;
    const auto output = rig::render (*processor, tone, {}, rig::fixedBlocks (blockSize), [&] (size_t start)
                                     {
                                         if (start == bypassOn)
                                         {
                                             // Read before bypass is set below, so this is the
                                             // gain the last active block left.
                                             ASSERT_NEAR (processor->dynGainDb (0), -6.0f, 0.1f) << "the band cuts before the bypass";
                                         }
                                         rig::set (*processor, "bypass", start >= bypassOn && start < bypassOff ? 1.0f : 0.0f);
                                         // One block after bypass ends. A band that had restarted
                                         // from 0 dB would have had only 10 ms to get back to -6
                                         // dB.
                                         if (start == bypassOff + blockSize)
                                             offsetAfterWaking = processor->dynGainDb (0);
                                     });
    EXPECT_NEAR (offsetAfterWaking, -6.0f, 0.5f);

    // Once the 8 ms fade back is over, the tone comes out 6 dB down.
    const auto from = bypassOff + blockSize;
    // Both powers span ten whole periods, so a phase shift through the band does not affect the
    // ratio.
    const auto changeDb = 10.0 * std::log10 (powerOf (output, from, from + blockSize) / powerOf (tone, from, from + blockSize));
    EXPECT_NEAR (changeDb, -6.0, 0.5);
}

TEST (Transitions, ALongBypassedBlockIsTheInputDelayedByExactlyTheLatency)
{
    // The input is exactly this long, so the whole render is a single call of more than two
    // seconds.
    constexpr int blockSize = 100000;
    const auto input = noise (2, (size_t) blockSize, 0.5f, 39);

    for (const auto suppressor : { false, true })
    {
        SCOPED_TRACE (suppressor ? "suppressor on" : "suppressor off");
        auto processor = delayingProcessor ({ { "supOn", suppressor ? 1.0f : 0.0f }, { "bypass", 1.0f } }, blockSize);
        const auto delay = processor->getLatencySamples();
        ASSERT_EQ (delay, suppressor ? latency : 0);

        const auto output = rig::render (*processor, input, {}, rig::fixedBlocks (blockSize));
        const auto expected = delayedBy (input, [&] (size_t) { return delay; });
        // Equality is exact and starts at sample 0: bypass was set before prepare, so no fade may
        // show, and the first `delay` samples must be zero.
        for (size_t ch = 0; ch < output.size(); ++ch)
            for (size_t i = 0; i < output[ch].size(); ++i)
                ASSERT_EQ (output[ch][i], expected[ch][i]) << "channel " << ch << ", sample " << i;
    }
}
