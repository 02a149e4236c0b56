/*
 * Plays noise through an IoRig whose chain is a plain delay and gain, and checks the output sample
 * by sample against a formula worked out from the input. Delta is on from the start in the first
 * test, comes on during the run in the second, and is switched between two runs in the third,
 * which looks at the reported flag. Parameters are set before prepare() in the first test, while
 * the second sets delta from the callback handed to run().
 */
#include "IoRig.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;

struct DeltaCase
{
    int latency;
    // Equal to the latency in each case below. It is a separate field because the formula delays
    // its two terms separately.
    int chainDelay;
    float chainGain;
    float inDb;
    float outDb;
    int blockSize;
};

std::ostream& operator<< (std::ostream& stream, const DeltaCase& c)
{
    return stream << "latency " << c.latency << ", chain delay " << c.chainDelay << " gain " << c.chainGain << ", In " << c.inDb
                  << " dB, Out " << c.outDb << " dB, blocks of " << c.blockSize;
}

TEST (DeltaStage, PlaysTheDelayedInputMinusTheOutput)
{
    const std::vector<DeltaCase> cases {
        { 0, 0, 1.0f, 0.0f, 0.0f, 512 },       // neutral: silence
        { 4096, 4096, 1.0f, 0.0f, 0.0f, 512 }, // neutral with latency: still silence
        { 4096, 4096, 1.0f, 6.0f, -3.0f, 512 }, // In and Out alone remove nothing
        { 4096, 4096, 0.5f, 6.0f, -3.0f, 333 },
        { 4096, 4096, 0.5f, 0.0f, 0.0f, 20000 }, // longer than the delta stage's first buffers
        { 0, 0, 0.5f, 0.0f, 0.0f, 20000 },       // a long block at no latency and at the longest delay
        { 8192, 8192, 0.5f, 0.0f, 0.0f, 20000 },
        { 10000, 10000, 0.5f, 0.0f, 0.0f, 1024 }, // the delayed input stops at 8192 samples
    };

    for (const auto& c : cases)
    {
        IoRig rig (rate);
        rig.set ("delta", 1.0f);
        rig.set ("inGain", c.inDb);
        rig.set ("out", c.outDb);
        rig.prepare();

        // 60000 samples make three blocks of 20000 and run well past the longest delay of 10000.
        const auto input = noise (2, 60000, 0.25f, 41);
        const auto output = rig.run (input, c.blockSize, c.latency, delayedGain (c.chainDelay, c.chainGain));

        // Above 8192 the two terms no longer line up. With a latency of 10000, sample 9000 expects
        // input sample 808 with nothing removed, because the chain has not played anything yet.
        const auto captureDelay = std::min (c.latency, 8192);
        const auto inGain = dbToGain (c.inDb);
        const auto outGain = dbToGain (c.outDb);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& x = input[(size_t) ch];
            const auto past = [&] (int i, int delay) { return i >= delay ? x[(size_t) (i - delay)] : 0.0f; };

            for (int i = 0; i < (int) x.size(); ++i)
            {
                // Both gains apply to both terms, so equal delays and a chain gain of 1 cancel to
                // 0 whatever In and Out are. At chain gain 0.5, half of the input is left, 3 dB up
                // for In 6 and Out -3.
                const auto expected = outGain * inGain * (past (i, captureDelay) - c.chainGain * past (i, c.chainDelay));
                ASSERT_NEAR (output[(size_t) ch][(size_t) i], expected, 1.0e-6f) << c << ", channel " << ch << ", sample " << i;
            }
        }
    }
}

struct SwitchCase
{
    int latency;
    int blockSize;
    int switchAfter; // samples played before delta is switched on
};

std::ostream& operator<< (std::ostream& stream, const SwitchCase& c)
{
    return stream << "latency " << c.latency << ", blocks of " << c.blockSize << ", delta on after " << c.switchAfter;
}

// The input's history is kept while delta is off, so the first block with delta on already
// removes the chain's output from the input of `latency` samples before.
TEST (DeltaStage, SwitchedOnMidwayPlaysTheDelayedInputAtOnce)
{
    const std::vector<SwitchCase> cases {
        { 4096, 512, 10240 },
        { 0, 333, 9990 },
        { 8192, 1000, 20000 },
        { 4096, 20000, 20000 },
    };
    constexpr float chainGain = 0.25f;

    for (const auto& c : cases)
    {
        IoRig rig (rate);
        rig.prepare();
        const auto input = noise (2, 60000, 0.25f, 47);
        // -1 means not switched yet, which makes the callback set the parameter once. The check
        // after the run stops a case that never switched, as its loop would start at sample -1.
        int switchedAt = -1;
        const auto output = rig.run (input, c.blockSize, c.latency, delayedGain (c.latency, chainGain),
                                     [&] (int next)
                                     {
                                         if (switchedAt < 0 && next >= c.switchAfter)
                                         {
                                             rig.set ("delta", 1.0f);
                                             switchedAt = next;
                                         }
                                     });
        ASSERT_GE (switchedAt, 0) << c;

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& x = input[(size_t) ch];
            for (int i = switchedAt; i < (int) x.size(); ++i)
            {
                // The index needs no guard because no case switches earlier than its latency: the
                // first case starts at 10240 - 4096 = 6144. A new case has to keep to that.
                const auto expected = (1.0f - chainGain) * x[(size_t) (i - c.latency)];
                ASSERT_NEAR (output[(size_t) ch][(size_t) i], expected, 1.0e-6f) << c << ", channel " << ch << ", sample " << i;
            }
        }
    }
}

TEST (DeltaStage, ActiveFlagFollowsTheParameter)
{
    IoRig rig (rate);
    rig.prepare();
    const auto input = noise (1, 256, 0.25f, 43);

    rig.run (input, 256, 0, delayedGain (0, 1.0f));
    // The flag is read after a run both times, so what is tested is its state once audio has been
    // processed, not right after set().
    EXPECT_EQ (*rig.delta.activeFlag(), 0.0f);
    rig.set ("delta", 1.0f);
    rig.run (input, 256, 0, delayedGain (0, 1.0f));
    EXPECT_EQ (*rig.delta.activeFlag(), 1.0f);
}
} // namespace
