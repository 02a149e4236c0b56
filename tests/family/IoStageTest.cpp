/*
 * Sends noise, silence and impulses through IoRig and compares output samples, loudness, the
 * published match and the meters with values worked out here. Parameters set before prepare hold
 * from the first sample; those set in the afterBlock callback take effect from the next block, so
 * each change has a known sample index. The chains are plain gains, inversions or delays, which
 * keeps the expected output easy to compute. A rig keeps its state from one run to the next, and
 * the silence and delta tests build on that.
 */
#include "IoRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
// 10 ms at the test rate, so the 8 ms fade of 384 samples fits inside one block.
constexpr int blockSize = 480;

// Mean power of the samples in [from, to) in dB. The factor is 10 and not 20 because the sum is of
// squares: a constant 0.1 gives -20 dB. An empty or silent range has no finite result, so callers
// pass ranges that hold noise.
double rmsDb (const std::vector<float>& signal, size_t from, size_t to)
{
    double sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += (double) signal[i] * signal[i];
    return 10.0 * std::log10 (sum / (double) (to - from));
}

// The expected match is the negated sum of In and the chain's gain in dB, held within 24 dB either
// way; Out does not enter into it. In at -9 dB with a neutral chain gives +9 dB, while a chain
// gain of 100 (+40 dB) gives only -24 dB.
struct MatchCase
{
    const char* name;
    float inDb;
    float outDb;
    float chainGain;
    float expectedMatchDb;
};

TEST (IoStage, GainMatchKeepsTheLoudnessAndOutTrimsOnTop)
{
    const std::vector<MatchCase> cases {
        { "In +6 dB", 6.0f, 0.0f, 1.0f, -6.0f },
        { "In -9 dB", -9.0f, 0.0f, 1.0f, 9.0f },
        { "chain at -12 dB", 0.0f, 0.0f, dbToGain (-12.0f), 12.0f },
        { "Out +6 dB is applied once, after the match", 0.0f, 6.0f, 1.0f, 0.0f },
        { "chain at +40 dB hits the limit", 0.0f, 0.0f, 100.0f, -24.0f },
    };
    // Twelve seconds give the match time to settle before the last second is measured.
    const auto input = noise (2, (int) rate * 12, 0.1f, 17);

    for (const auto& c : cases)
    {
        IoRig rig (rate);
        rig.set ("gainMatch", 1.0f);
        rig.set ("inGain", c.inDb);
        rig.set ("out", c.outDb);
        rig.prepare();

        // Sampled after every block, so an overshoot past the limit on the way to the final value
        // is caught too.
        float largestMatch = 0.0f;
        const auto output = rig.run (input, blockSize, 0, delayedGain (0, c.chainGain), [&] (int)
                                     { largestMatch = std::max (largestMatch, std::abs (rig.io.publishedMatchDb())); });

        const auto finalMatch = rig.io.publishedMatchDb();
        EXPECT_NEAR (finalMatch, c.expectedMatchDb, 0.1) << c.name;
        EXPECT_LE (largestMatch, 24.0f) << c.name;

        // Whatever In and the chain do, the output is as loud as the input, plus Out.
        const auto lastSecond = input[0].size() - (size_t) rate;
        const auto loudnessChange = rmsDb (output[0], lastSecond, input[0].size()) - rmsDb (input[0], lastSecond, input[0].size());
        // In at +6 dB gives -6 + 0 + 6 + 0 = 0 dB. The chain at +40 dB gives -24 + 40 = 16 dB,
        // which the limited match cannot remove.
        const auto expectedChange = c.expectedMatchDb + 20.0 * std::log10 (c.chainGain) + c.inDb + c.outDb;
        EXPECT_NEAR (loudnessChange, expectedChange, 0.1) << c.name;
        // Leaves out the case at the limit, where the output stays louder than the input.
        if (std::abs (c.expectedMatchDb) < 24.0f)
        {
            EXPECT_NEAR (loudnessChange, c.outDb, 0.1) << c.name;
        }
    }
}

TEST (IoStage, ANeutralPathWithTheMatchOnComesOutExactlyAsItWentIn)
{
    // Equal input and output powers are 0 dB exactly: no correction, not even an ulp of one.
    const auto input = noise (2, (int) rate * 3, 0.1f, 19);
    // The result must not depend on how the noise is cut up: three seconds make 4500, 300 or 144
    // blocks.
    for (const auto samplesPerBlock : { 32, blockSize, 1000 })
    {
        IoRig rig (rate);
        rig.set ("gainMatch", 1.0f);
        rig.prepare();

        // A failed ASSERT in a lambda leaves only the lambda, so the run still goes on to the end.
        const auto output = rig.run (input, samplesPerBlock, 0, delayedGain (0, 1.0f),
                                     [&] (int) { ASSERT_EQ (rig.io.publishedMatchDb(), 0.0f) << "blocks of " << samplesPerBlock; });
        // Compares every sample for equality, so a gain that is merely close to 1 fails.
        EXPECT_EQ (output, input) << "blocks of " << samplesPerBlock;
    }
}

TEST (IoStage, SilenceFreezesTheMatch)
{
    IoRig rig (rate);
    rig.set ("gainMatch", 1.0f);
    rig.set ("inGain", 6.0f);
    rig.prepare();

    const auto silence = std::vector<std::vector<float>> (2, std::vector<float> ((size_t) rate * 3));
    rig.run (silence, blockSize, 0, delayedGain (0, 1.0f));
    EXPECT_EQ (rig.io.publishedMatchDb(), 0.0f) << "silence from the start must not push the match";

    // The same rig goes on without another prepare, so the match starts from where the silence
    // left it.
    rig.run (noise (2, (int) rate * 6, 0.1f, 3), blockSize, 0, delayedGain (0, 1.0f));
    const auto settled = rig.io.publishedMatchDb();
    ASSERT_NEAR (settled, -6.0f, 0.1f);

    rig.run (silence, blockSize, 0, delayedGain (0, 1.0f));
    // Equal, not near: during silence the match may not drift at all, even though In is still at
    // +6 dB.
    EXPECT_EQ (rig.io.publishedMatchDb(), settled);
}

TEST (IoStage, DeltaPausesTheMatch)
{
    IoRig rig (rate);
    rig.set ("gainMatch", 1.0f);
    rig.set ("inGain", 6.0f);
    rig.set ("delta", 1.0f);
    rig.prepare();

    const auto input = noise (1, (int) rate * 4, 0.1f, 5);
    bool publishedStayedZero = true;
    const auto output = rig.run (input, blockSize, 0, delayedGain (0, 0.25f), [&] (int)
                                 { publishedStayedZero = publishedStayedZero && rig.io.publishedMatchDb() == 0.0f; });

    EXPECT_TRUE (publishedStayedZero);

    // Delta of a chain at a quarter: three quarters of the gained input, with no correction on top.
    const auto gain = 0.75f * dbToGain (6.0f);
    // 0.75 times 1.995 is about 1.496, so an input of 0.1 comes out near 0.1496. In and delta were
    // set before prepare, so this holds from sample 0, with no ramp to allow for.
    for (size_t i = 0; i < input[0].size(); ++i)
        ASSERT_NEAR (output[0][i], gain * input[0][i], 1.0e-6f) << "sample " << i;
}

TEST (IoStage, LeavingDeltaResumesTheMatchWhereItWas)
{
    IoRig rig (rate);
    rig.set ("gainMatch", 1.0f);
    rig.set ("inGain", 6.0f);
    rig.prepare();
    // One chain serves all three runs and keeps its history; with a delay of 0 it returns just the
    // current sample, so nothing leaks from run to run.
    const auto chain = delayedGain (0, 1.0f);

    rig.run (noise (1, (int) rate * 3, 0.1f, 5), blockSize, 0, chain);
    const auto settled = rig.io.publishedMatchDb();
    ASSERT_NEAR (settled, -6.0f, 0.5f);

    // A neutral chain's delta is silence, which a running match would answer with +24 dB.
    rig.set ("delta", 1.0f);
    rig.run (noise (1, (int) rate * 2, 0.1f, 6), blockSize, 0, chain);
    rig.set ("delta", 0.0f);
    // A single 10 ms block, to read the match right after delta ends and not after it has had
    // seconds to settle again.
    rig.run (noise (1, blockSize, 0.1f, 7), blockSize, 0, chain);
    EXPECT_NEAR (rig.io.publishedMatchDb(), settled, 0.5f);
}

TEST (IoStage, GainChangesRampOverOneBlock)
{
    IoRig rig (rate);
    rig.prepare();
    const auto input = noise (2, blockSize * 3, 0.5f, 11);

    const auto inGain = dbToGain (6.0f);
    const auto outGain = dbToGain (-4.0f);
    // The callback changes both gains once the first block is done: block one is untouched, block
    // two ramps and block three holds the new gains.
    const auto output = rig.run (input, blockSize, 0, delayedGain (0, 1.0f), [&] (int next)
                                 {
                                     if (next == blockSize)
                                     {
                                         rig.set ("inGain", 6.0f);
                                         rig.set ("out", -4.0f);
                                     }
                                 });

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < blockSize * 3; ++i)
        {
            const auto x = input[(size_t) ch][(size_t) i];
            auto expected = x;
            if (i >= 2 * blockSize)
            {
                expected = x * inGain * outGain;
            }
            else if (i >= blockSize)
            {
                // k runs from 0 to 479/480, so the targets are reached on the first sample of the
                // next block. The two gains ramp separately and multiply: halfway, at sample 720,
                // that is 1.498 * 0.815 = 1.221, where a single ramp of the product would give
                // 1.129.
                const auto k = (float) (i - blockSize) / (float) blockSize;
                expected = x * (1.0f + k * (inGain - 1.0f)) * (1.0f + k * (outGain - 1.0f));
            }
            ASSERT_NEAR (output[(size_t) ch][(size_t) i], expected, 1.0e-6f) << "channel " << ch << " sample " << i;
        }
    }
}

// dryDelay is the delay expected of the dry signal. It equals the latency up to a ceiling: in the
// last case 40000 is asked for and 32768 expected.
struct BypassCase
{
    double sampleRate;
    int latency;
    int dryDelay;
};

TEST (IoStage, BypassFadesToTheInputDelayedByTheLatencyAndBack)
{
    const std::vector<BypassCase> cases { { 48000.0, 0, 0 }, { 48000.0, 4096, 4096 }, { 44100.0, 4096, 4096 }, { 96000.0, 40000, 32768 } };

    for (const auto& c : cases)
    {
        IoRig rig (c.sampleRate);
        rig.set ("inGain", 6.0f);
        rig.prepare();

        // The number of samples until the fade is complete: 384 at 48 kHz, and 352.8 rounded up to
        // 353 at 44.1 kHz. The tiny subtraction keeps a product that lands just above a whole
        // number from being rounded up to one sample more.
        const auto fadeLength = (int) std::ceil (0.008 * c.sampleRate - 1.0e-9);
        const auto bypassOn = 20 * blockSize;
        // Bypass lasts from sample 9600 to 86400, well past the longest dry delay of 32768, so
        // delayed input is compared and not just the silence before it.
        const auto bypassOff = 180 * blockSize;
        const auto input = noise (2, 260 * blockSize, 0.3f, 23);

        // The chain inverts and has no delay of its own, whatever latency is reported, so the
        // processed and dry signals are easy to tell apart.
        const auto output = rig.run (input, blockSize, c.latency, delayedGain (0, -1.0f), [&] (int next)
                                     {
                                         if (next == bypassOn)
                                             rig.set ("bypass", 1.0f);
                                         if (next == bypassOff)
                                             rig.set ("bypass", 0.0f);
                                     });

        const auto processedGain = -dbToGain (6.0f);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& x = input[(size_t) ch];
            const auto& y = output[(size_t) ch];
            const auto dry = [&] (int i) { return i >= c.dryDelay ? x[(size_t) (i - c.dryDelay)] : 0.0f; };

            for (int i = bypassOn; i < (int) x.size(); ++i)
            {
                float position = 1.0f; // share of the dry signal
                // The first sample after the switch has already moved one step: at 48 kHz the
                // share is 1/384 at sample 9600 and reaches 1 at sample 9983. The min is needed at
                // 44.1 kHz, where step 353 of 352.8 would pass 1.
                if (i < bypassOn + fadeLength)
                    position = std::min (1.0f, (float) (i - bypassOn + 1) / (float) (0.008 * c.sampleRate));
                else if (i >= bypassOff)
                    position = std::max (0.0f, 1.0f - (float) (i - bypassOff + 1) / (float) (0.008 * c.sampleRate));

                const auto expected = processedGain * x[(size_t) i] * (1.0f - position) + dry (i) * position;
                // Once fully bypassed, the output must be the delayed input bit for bit; only the
                // fades get a tolerance.
                if (position == 1.0f)
                    ASSERT_EQ (y[(size_t) i], dry (i)) << "rate " << c.sampleRate << " latency " << c.latency << " sample " << i;
                else
                    ASSERT_NEAR (y[(size_t) i], expected, 1.0e-4f) << "rate " << c.sampleRate << " latency " << c.latency << " sample " << i;
            }
        }
    }
}

TEST (IoStage, TheDryInputStandsInForAPathThatIsFillingThenFadesOver)
{
    // 3000 is six blocks of 480 and 120 samples more, so the path becomes valid in the middle of
    // the seventh block, where IoRig passes 120 as validFrom.
    constexpr int latency = 1000, fillLength = 3000;
    const auto fadeLength = 0.008 * rate;
    const auto input = noise (2, 20 * blockSize, 0.3f, 31);

    for (const auto delta : { false, true })
    {
        SCOPED_TRACE (delta ? "delta on" : "delta off");
        IoRig rig (rate);
        rig.set ("delta", delta ? 1.0f : 0.0f);
        rig.prepare();
        rig.restartChain (fillLength);
        // The path inverts: unlike the dry signal, and its delta is twice the input.
        const auto output = rig.run (input, blockSize, latency, delayedGain (latency, -1.0f));

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < (int) input[0].size(); ++i)
            {
                const auto dry = i >= latency ? input[(size_t) ch][(size_t) (i - latency)] : 0.0f;
                const auto processed = delta ? 2.0f * dry : -dry;
                const auto standIn = delta ? 0.0f : dry; // a neutral path's delta is silence
                // The dry share is 1 up to sample 2999 and then falls by 1/384 a sample. At sample
                // 3095 it is 0.75: with delta off the output is -0.25 + 0.75 = 0.5 times dry, and
                // with delta on it is 0.25 * 2 = 0.5 times dry.
                const auto share = i < fillLength ? 1.0f : std::max (0.0f, 1.0f - (float) (i - fillLength + 1) / (float) fadeLength);
                ASSERT_NEAR (output[(size_t) ch][(size_t) i], processed * (1.0f - share) + standIn * share, 1.0e-5f)
                    << "channel " << ch << " sample " << i;
            }
    }
}

TEST (IoStage, BypassedAtPrepareStartsDryAndFeedsBothMeters)
{
    IoRig rig (rate);
    // Set before prepare, so the stage starts out bypassed and there is no fade at the beginning.
    rig.set ("bypass", 1.0f);
    rig.prepare();
    // Empties both taps, so that the readings below cover only this run.
    rig.io.inputTap.take();
    rig.io.outputTap.take();

    const auto input = noise (1, blockSize * 4, 0.4f, 29);
    // The chain mutes everything, so a trace of the processed path in the output would break the
    // equality below.
    const auto output = rig.run (input, blockSize, 0, delayedGain (0, 0.0f));

    EXPECT_EQ (output[0], input[0]);
    const auto inputReading = rig.io.inputTap.take();
    const auto outputReading = rig.io.outputTap.take();
    // Bypassed blocks still count: 4 * 480 = 1920 samples at each tap.
    EXPECT_EQ (inputReading.samples, blockSize * 4);
    EXPECT_EQ (outputReading.samples, blockSize * 4);
    EXPECT_EQ (inputReading.channels, 1);
    float largest = 0.0f;
    for (auto x : input[0])
        largest = std::max (largest, std::abs (x));
    EXPECT_EQ (outputReading.peak[0], largest);
}

TEST (IoStage, MetersSeeTheInputAfterInAndTheOutputAtTheEnd)
{
    IoRig rig (rate);
    rig.set ("inGain", 6.0f);
    rig.set ("out", -6.0f);
    rig.prepare();

    std::vector<std::vector<float>> impulse (2, std::vector<float> ((size_t) blockSize));
    // The impulses differ in place, size and sign, so swapped channels or a peak taken without its
    // absolute value would show.
    impulse[0][10] = 0.25f;
    impulse[1][20] = -0.5f;
    rig.run (impulse, blockSize, 0, delayedGain (0, 0.5f));

    const auto in = rig.io.inputTap.take();
    const auto out = rig.io.outputTap.take();
    EXPECT_FLOAT_EQ (in.peak[0], 0.25f * dbToGain (6.0f));
    EXPECT_FLOAT_EQ (in.peak[1], 0.5f * dbToGain (6.0f));
    // In at +6 dB and Out at -6 dB cancel, which leaves the chain's half: 0.25 * 0.5 = 0.125.
    EXPECT_FLOAT_EQ (out.peak[0], 0.125f);
    EXPECT_FLOAT_EQ (out.peak[1], 0.25f);
}
} // namespace
