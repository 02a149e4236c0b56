/*
 * Runs pink noise through a processor with gain match on and compares the output with the input,
 * shifted by the suppressor's delay so that both line up in time. The first test follows short
 * windows through several kinds of restart, where the match must not overshoot; the second looks
 * only at the settled end, where the loudness must agree despite an EQ boost.
 */
#include "TransitionRig.h"

#include <gtest/gtest.h>

using namespace transition;

TEST (Transitions, GainMatchNeverRisesAboveTheInputAfterARestart)
{
    struct Case
    {
        const char* name;
        bool suppressorAtStart;
        std::vector<Event> events; // the suppressor's delay starts with the first
    };
    const Case cases[] {
        { "after prepare", true, {} },
        { "after switching Suppress on", false, { { "supOn", 1.0f, 2 * second } } },
        { "after leaving bypass", true, { { "bypass", 1.0f, 3 * second / 2 }, { "bypass", 0.0f, 5 * second / 2 } } },
    };
    constexpr size_t window = second / 20;
    // About -23 dB RMS.
    const auto input = pinkNoise (2, 5 * second, 0.05f, 31);

    for (const auto& c : cases)
        for (const auto blockSize : { 512, 7, 8193 })
        {
            SCOPED_TRACE (testing::Message() << c.name << ", blocks of " << blockSize);
            auto processor = delayingProcessor ({ { "gainMatch", 1.0f }, { "supOn", c.suppressorAtStart ? 1.0f : 0.0f } }, blockSize);
            auto events = c.events;
            const auto output = renderWithEvents (*processor, input, blockSize, events);
            // When Suppress is switched on at 2 s, the reference is undelayed up to that sample
            // and delayed from it on. In the other cases the delay applies from sample 0, even
            // while bypassed.
            const auto suppressorFrom = c.suppressorAtStart ? 0 : events.front().at;
            const auto reference = delayedBy (input, [&] (size_t i) { return i >= suppressorFrom ? latency : 0; });

            for (size_t from = 0; from + window <= output[0].size(); from += window)
            {
                const auto referencePower = powerOf (reference, from, from + window);
                // The delayed reference can begin with silence, which has no level to compare with
                // and would divide by zero.
                if (referencePower > 0.0)
                {
                    // The 0.5 dB margin allows about 12 % more power than the reference in a
                    // window.
                    ASSERT_LE (10.0 * std::log10 (powerOf (output, from, from + window) / referencePower), 0.5)
                        << "50 ms window at " << (double) from / rate << " s";
                }
            }
        }
}

TEST (Transitions, GainMatchSettlesOnTheInputLoudnessWithAnEqBoost)
{
    struct Case
    {
        const char* name;
        float type, freq, q;
    };
    const Case cases[] { { "bell", 0.0f, 1000.0f, 0.7f }, { "low shelf", 1.0f, 300.0f, 0.7f }, { "high shelf", 2.0f, 4000.0f, 0.7f } };
    const auto input = pinkNoise (2, 8 * second, 0.05f, 33);
    const auto reference = delayedBy (input, [] (size_t) { return latency; });
    // Only the last 2 s of 8 are measured, leaving the match 6 s to settle.
    const auto end = input[0].size(), from = end - 2 * second;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = delayingProcessor ({ { "gainMatch", 1.0f }, { "b1on", 1.0f }, { "b1type", c.type }, { "b1freq", c.freq }, { "b1q", c.q }, { "b1gain", 6.0f } }, 512);
        const auto output = rig::render (*processor, input, {}, rig::fixedBlocks (512));

        // Shows that the match is really turning the level down, so the loudness check cannot pass
        // merely because the boost added little.
        EXPECT_LT (processor->ioStage().publishedMatchDb(), -0.5f) << "the boost is being undone";
        EXPECT_NEAR (loudness (output, from, end), loudness (reference, from, end), 0.2);
    }
}
