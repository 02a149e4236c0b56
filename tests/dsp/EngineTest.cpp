/*
 * Drives the equaliser engine with sines and seeded noise and compares its output, its current
 * coefficients and the gain its dynamic bands report with analog formulas, with designs computed
 * directly, or with a second run. Most tests build a Rig, which leaves the engine settled on the
 * given settings, so a later setSettings without a snap starts a glide. An engine keeps filter
 * memory, glide and detector state from one run to the next, so tests that need a fresh start
 * build a new Rig. Where the arithmetic is meant to be identical the comparison is exact;
 * elsewhere the tolerance is in dB or absolute.
 */
#include "SignalHelpers.h"

#include "dsp/Engine.h"
#include "dsp/FilterDesign.h"
#include "family/WideVectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace testsupport;

namespace
{
constexpr double sampleRate = 48000.0;
// Section numbers count the high-pass and low-pass sections first and the bands after them, so
// band i is section firstBandSection + i. This is numbering only: the audio runs through
// high-pass, bands, then low-pass.
constexpr int firstBandSection = 2 * lorvel::numPassSections;

lorvel::Band bell (float freq, float gain, float q)
{
    lorvel::Band band;
    band.on = true;
    band.type = 0;
    band.freq = freq;
    band.gain = gain;
    band.q = q;
    return band;
}

// The static gain is 0 dB, so whatever gain the band shows comes from its dynamics alone.
lorvel::Band dynamicBell (float freq, float thresh, float range)
{
    auto band = bell (freq, 0.0f, 1.0f);
    band.dynOn = true;
    band.dynThresh = thresh;
    band.dynRange = range;
    band.dynAttack = 5.0f;
    band.dynRelease = 50.0f;
    return band;
}

/** An engine prepared the way the processor prepares it, ready to jump to `settings`. */
struct Rig
{
    // The first snap settles the engine on default settings, the second on the wanted ones.
    // Without the second snap the coefficients would still be gliding when the first block
    // arrives.
    explicit Rig (const lorvel::Settings& settings, double rate = sampleRate)
    {
        engine.prepare (rate);
        engine.setSettings (lorvel::Settings {});
        engine.snapToTargets();
        engine.setSettings (settings);
        engine.snapToTargets();
    }

    /** Runs `left` (and `right`, when given) through the engine in blocks of `blockSize`. */
    void run (std::vector<float>& left, std::vector<float>* right, int blockSize)
    {
        // The last block is cut to what is left: 9000 samples in blocks of 512 end with one of
        // 296. `blockSize` must be above 0 or the loop never ends, and `right` must be at least as
        // long as `left`.
        for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
        {
            // In mono the second pointer is null and the channel count handed over is 1.
            float* channels[] { left.data() + start, right != nullptr ? right->data() + start : nullptr };
            engine.process (channels, right != nullptr ? 2 : 1, (int) std::min ((size_t) blockSize, left.size() - start));
        }
    }

    lorvel::Engine engine;
};

// The largest difference among the five coefficients, so for finite values 0.0 means that they are
// all equal.
double distance (const lorvel::Coeffs& a, const lorvel::Coeffs& b)
{
    return std::max ({ std::abs (a.b0 - b.b0), std::abs (a.b1 - b.b1), std::abs (a.b2 - b.b2), std::abs (a.a1 - b.a1), std::abs (a.a2 - b.a2) });
}
} // namespace

// Sections in series multiply their magnitudes, so the expected level is one product of four
// analog responses. Slope choice 7 stands for order 16 and choice 3 for order 4.
TEST (Engine, CascadeResponseIsTheProductOfHighPassBandsAndLowPass)
{
    lorvel::Settings settings;
    settings.hpOn = true;
    settings.hpFreq = 60.0f;
    settings.hpSlope = 7;
    settings.lpOn = true;
    settings.lpFreq = 9000.0f;
    settings.lpSlope = 3;
    settings.bands[1] = bell (300.0f, 9.0f, 2.0f);
    settings.bands[4] = bell (3000.0f, -12.0f, 0.5f);

    for (const auto f : { 40.0, 120.0, 300.0, 1000.0, 3000.0, 9000.0, 14000.0 })
    {
        Rig rig (settings);
        auto left = sine (f, 0.5, sampleRate, 24000);
        auto right = left;
        rig.run (left, &right, 512);

        // The bilinear transform bends the frequency axis, so each prototype is evaluated at the
        // warped ratio of the probe to its own corner or centre, not at the plain ratio.
        const auto expected = analog::butterworth (warped (f, 60.0, sampleRate), 16, true)
                            * analog::butterworth (warped (f, 9000.0, sampleRate), 4, false)
                            * analog::bell (warped (f, 300.0, sampleRate), 9.0, 2.0)
                            * analog::bell (warped (f, 3000.0, sampleRate), -12.0, 0.5);
        // 4800 samples are 0.1 s, which keeps the ringing at the start of the tone out of the
        // measurement.
        const auto start = wholePeriodsStart (f, sampleRate, 24000, 4800);
        for (const auto* channel : { &left, &right })
            EXPECT_NEAR (toDb (amplitudeAt (*channel, f, sampleRate, start, 24000) / 0.5), toDb (expected), 0.02) << f << " Hz";
    }
}

TEST (Engine, OutputIsBitIdenticalToThePlainSectionBySectionLoop)
{
    lorvel::Settings settings;
    settings.hpOn = true;
    settings.hpFreq = 35.0f;
    settings.hpSlope = 7;
    settings.lpOn = true;
    settings.lpFreq = 15000.0f;
    settings.lpSlope = 6;
    // Frequencies spread as 100, 200, 500, 1000 Hz and so on, with alternating boosts and cuts and
    // a Q that rises by 1 per band, so no two sections are alike and a swapped order would show in
    // the last bits.
    for (int i = 0; i < lorvel::numBands; ++i)
        settings.bands[(size_t) i] = bell (100.0f * (float) (i * i + 1), i % 2 == 0 ? 5.0f : -7.0f, 0.5f + (float) i);
    settings.bands[4].on = false; // a gap in the middle of the cascade

    const auto layout = lorvel::layoutFor (settings, sampleRate);
    const auto plain = [&] (std::vector<float>& channel)
    {
        // The order matters although the filters are linear: rounding to float between sections
        // makes the result depend on which section comes first.
        std::vector<lorvel::Coeffs> order (layout.hp.begin(), layout.hp.end());
        order.insert (order.end(), layout.bands.begin(), layout.bands.end());
        order.insert (order.end(), layout.lp.begin(), layout.lp.end());
        for (const auto& c : order)
        {
            // An identity section gives y = x and leaves both states at 0, so skipping it changes
            // no sample.
            if (c.b0 == 1.0 && c.b1 == 0.0 && c.b2 == 0.0 && c.a1 == 0.0 && c.a2 == 0.0)
                continue;
            // Each section starts from silence, like the freshly prepared engine it is compared
            // with.
            double s1 = 0.0, s2 = 0.0;
            for (auto& sample : channel)
            {
                const double x = sample;
                const auto y = c.b0 * x + s1;
                s1 = c.b1 * x - c.a1 * y + s2;
                s2 = c.b2 * x - c.a2 * y;
                // The rounding to float belongs to the expected result. Carrying doubles from
                // section to section would differ in the last bits and fail the exact comparison.
                sample = (float) y;
            }
        }
    };

    // 5 does not divide the engine's 32-sample pieces, so blocks end inside them; 512 holds 16
    // whole pieces.
    for (const auto blockSize : { 5, 512 })
    {
        Rig rig (settings);
        // Different seeds left and right, so that mixed-up channels or shared filter state cannot
        // go unnoticed.
        auto left = noise (31, 0.8, 9000), right = noise (32, 0.8, 9000);
        auto expectedLeft = left, expectedRight = right;
        plain (expectedLeft);
        plain (expectedRight);
        rig.run (left, &right, blockSize);
        EXPECT_EQ (left, expectedLeft) << "block " << blockSize;
        EXPECT_EQ (right, expectedRight) << "block " << blockSize;

        Rig monoRig (settings);
        // The same seed as the left channel above, so `expectedLeft` serves for mono as well.
        auto mono = noise (31, 0.8, 9000);
        monoRig.run (mono, nullptr, blockSize);
        EXPECT_EQ (mono, expectedLeft) << "mono, block " << blockSize;
    }
}

TEST (Engine, EverythingOffPassesAudioUnchangedOnceSettledAndIgnoresOut)
{
    // Starts from filters that are clearly active, so that the sections really have to travel back
    // to identity.
    lorvel::Settings loud;
    loud.bands[0] = bell (200.0f, 12.0f, 1.0f);
    loud.hpOn = true;
    loud.outGain = 6.0f;
    Rig rig (loud);

    auto warmUp = noise (7, 0.5, 4800);
    rig.run (warmUp, nullptr, 256);

    lorvel::Settings off;
    off.outGain = 6.0f; // "out" is the I/O stage's, never the engine's
    rig.engine.setSettings (off);
    // One second is about 67 time constants of 15 ms. The exact 0.0 below still needs the engine
    // to land on its target, since an exponential approach alone would leave a tiny remainder.
    auto settle = noise (8, 0.5, 48000);
    rig.run (settle, nullptr, 256);

    for (int i = 0; i < lorvel::numLayoutSections; ++i)
        EXPECT_EQ (distance (rig.engine.currentCoeffs (i), lorvel::Coeffs {}), 0.0) << "section " << i;

    // Exact equality also shows that the 6 dB of `outGain` was not applied and that the earlier
    // noise left nothing audible in the filter states.
    const auto input = noise (9, 0.5, 4096);
    auto left = input, right = input;
    rig.run (left, &right, 300);
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
}

TEST (Engine, FirstBlockAfterPrepareDoesNotGlide)
{
    lorvel::Settings settings;
    settings.bands[2] = bell (1000.0f, 12.0f, 1.0f);
    Rig rig (settings);

    // A single block of 30 ms. A 15 ms glide would still have exp (-2), about 13.5 % of its way,
    // to go at the end, so the measured gain would miss 12 dB.
    auto left = sine (1000.0, 0.1, sampleRate, 1440);
    rig.run (left, nullptr, (int) left.size());

    EXPECT_EQ (distance (rig.engine.currentCoeffs (firstBandSection + 2), lorvel::design::forBand (sampleRate, settings.bands[2])), 0.0);
    // Samples 480 to 1440 hold exactly 20 periods of 1 kHz, after 10 ms for the filter to ring in.
    EXPECT_NEAR (toDb (amplitudeAt (left, 1000.0, sampleRate, 480, 1440) / 0.1), 12.0, 0.05);
}

TEST (Engine, CoefficientsGlideWithA15msTimeConstantOncePerGridPieceWhateverTheBlockSize)
{
    // Of these sizes only 1 and 32 divide the 1440 samples; the others end on a shorter block, and
    // 7 and 100 also cut across the 32-sample grid.
    for (const auto blockSize : { 1, 7, 32, 100, 512 })
    {
        Rig rig (lorvel::Settings {});
        lorvel::Settings settings;
        settings.bands[0] = bell (500.0f, 12.0f, 1.0f);
        const auto target = lorvel::design::forBand (sampleRate, settings.bands[0]);
        // A copy taken before the new settings arrive, as the formula below needs the point the
        // glide set out from.
        const auto start = rig.engine.currentCoeffs (firstBandSection);

        auto signal = noise (3, 0.1, 32 * 45);
        // No snap follows, so the engine has to glide from here.
        rig.engine.setSettings (settings);
        rig.run (signal, nullptr, blockSize);

        // 45 grid points have passed: the remaining distance is exp (-45 * 32 samples / 15 ms).
        const auto remaining = std::exp (-45.0 * 32.0 / (0.015 * sampleRate));
        const auto& now = rig.engine.currentCoeffs (firstBandSection);
        EXPECT_NEAR (now.b0, target.b0 + (start.b0 - target.b0) * remaining, 1e-12) << "block " << blockSize;
        EXPECT_NEAR (now.a1, target.a1 + (start.a1 - target.a1) * remaining, 1e-12) << "block " << blockSize;
        EXPECT_NEAR (now.a2, target.a2 + (start.a2 - target.a2) * remaining, 1e-12) << "block " << blockSize;
    }
}

TEST (Engine, DynamicBandFollowsTheSoftKneeAcrossItsWholeWidthMeasuredOnATone)
{
    // The gain computer as designed, written out here: a knee 8 dB wide centred on the threshold,
    // eased by x^2 (3 - 2x), so the offset is 0 below the knee, the full range above it and half at the threshold.
    const auto softKneeDb = [] (double levelDb, double thresholdDb, double rangeDb)
    {
        // At 2 dB above the threshold x = (2 + 4) / 8 = 0.75 and the easing gives 0.5625 * 1.5 =
        // 0.84375, so a range of -6 dB yields -5.0625 dB. The clamp holds the offset at 0 or at
        // the full range outside the knee.
        const auto x = std::clamp ((levelDb - (thresholdDb - 4.0)) / 8.0, 0.0, 1.0);
        return rangeDb * x * x * (3.0 - 2.0 * x);
    };

    // One band that cuts and one that boosts, so that the sign of the range is covered too.
    const struct
    {
        float threshold;
        float range;
    } bands[] { { -30.0f, -6.0f }, { -18.0f, 9.0f } };
    // Outside the knee, at its edges, at the threshold and at levels between, where another width or shape shows.
    const double levelsFromThreshold[] { -10.0, -4.0, -3.5, -3.0, -2.0, -1.0, -0.5, 0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 3.5, 4.0, 10.0 };

    for (const auto& b : bands)
    {
        for (const auto fromThreshold : levelsFromThreshold)
        {
            lorvel::Settings settings;
            settings.bands[3] = dynamicBell (1500.0f, b.threshold, b.range);
            Rig rig (settings);

            // Mean square a^2 / 2 sits at the wanted level; 1.5 kHz fills each 32-sample piece with whole periods of sin^2.
            const auto levelDb = b.threshold + fromThreshold;
            // Solves a^2 / 2 = 10^(level / 10) for a. A level of -30 dB gives sqrt (0.002), about
            // 0.045.
            const auto amplitude = std::sqrt (2.0 * std::pow (10.0, levelDb / 10.0));
            auto left = sine (1500.0, amplitude, sampleRate, 48000);
            auto right = left;
            rig.run (left, &right, 512);

            const auto expectedDb = softKneeDb (levelDb, b.threshold, b.range);
            const auto where = ::testing::Message() << "threshold " << b.threshold << " dB, range " << b.range << " dB, level "
                                                    << fromThreshold << " dB from threshold";
            // The first check reads the gain the engine reports, the second measures what it did
            // to the tone. The tone sits on the bell's centre, so both must equal the offset. The
            // last 9600 samples are 300 whole periods, long after the attack.
            EXPECT_NEAR (rig.engine.dynGainDb[3].load(), expectedDb, 0.001) << where;
            EXPECT_NEAR (toDb (amplitudeAt (left, 1500.0, sampleRate, 38400, 48000) / amplitude), expectedDb, 0.001) << where;
        }
    }
}

TEST (Engine, DynamicBandAtFullRangeFollowsAChangedShape)
{
    // Past its knee the band's gain stays the same piece after piece; a new shape at that same gain
    // must still be designed.
    lorvel::Settings settings;
    settings.bands[3] = dynamicBell (1500.0f, -30.0f, -6.0f);
    Rig rig (settings);
    // Uses the same rig each time, so the detector carries its level over from call to call. An
    // amplitude of 0.5 is about -9 dB mean square, some 21 dB above the threshold and far past the
    // knee.
    const auto loud = [&rig]
    {
        auto left = sine (1500.0, 0.5, sampleRate, 24000);
        auto right = left;
        rig.run (left, &right, 512);
    };
    loud();
    // The rest of the test means something only if the gain already stands exactly at the full
    // range, hence ASSERT.
    ASSERT_EQ (rig.engine.dynGainDb[3].load(), -6.0f);

    for (const auto q : { 4.0f, 0.5f })
    {
        settings.bands[3].q = q;
        rig.engine.setSettings (settings);
        loud();
        // The static gain is 0 dB, so at full range the band must equal a bell designed with the
        // range as its gain.
        auto atFullRange = settings.bands[3];
        atFullRange.gain = -6.0f;
        EXPECT_LT (distance (rig.engine.currentCoeffs (firstBandSection + 3), lorvel::design::forBand (sampleRate, atFullRange)), 1.0e-9) << "q " << q;
    }
}

TEST (DynamicDetector, KneeLevelGivesTheOffsetTheExactLevelGives)
{
    // Clearly outside the knee the detector skips the logarithm; at and near the knee's edges, and
    // across it, the offset must be the one the exact level gives, bit for bit.
    lorvel::DynamicDetector detector;
    for (const auto threshold : { -30.0f, -18.0f, 0.0f, 6.5f })
        for (const auto range : { -6.0f, 9.0f })
            for (const auto edgeDb : { -4.0, 4.0 })
            {
                // The power at which the level lies exactly 4 dB below or above the threshold,
                // where the knee begins or ends.
                const auto edge = std::pow (10.0, (threshold + edgeDb) / 10.0);
                // Relative steps around the edge: 1.0e-9 shifts the level by about 4.3e-9 dB, 1.0
                // doubles the power (+3 dB) and -0.9 leaves a tenth of it (-10 dB).
                for (const auto step : { -1.0e-3, -1.0e-6, -2.0e-9, -1.0e-9, -5.0e-10, -1.0e-12, 0.0,
                                         1.0e-12, 5.0e-10, 1.0e-9, 2.0e-9, 1.0e-6, 1.0e-3, 1.0, -0.9 })
                {
                    const auto power = edge * (1.0 + step);
                    // The offsets are compared, not the levels, because outside the knee a level
                    // need only fall on the right side.
                    EXPECT_EQ (lorvel::DynamicDetector::offsetForLevel (detector.kneeLevelDb (power, threshold), threshold, range),
                               lorvel::DynamicDetector::offsetForLevel (10.0 * std::log10 (power), threshold, range))
                        << "threshold " << threshold << ", range " << range << ", " << edgeDb << " dB edge, step " << step;
                }
            }
}

// A low threshold and a large range would pull a bell far down on this loud noise. A notch has no
// gain to move, so its output must match the static one and its reported gain must stay 0.
TEST (Engine, DynamicNotchNeverMoves)
{
    lorvel::Settings staticNotch;
    staticNotch.bands[0] = bell (1000.0f, 0.0f, 2.0f);
    staticNotch.bands[0].type = 3;
    auto dynamicNotch = staticNotch;
    dynamicNotch.bands[0].dynOn = true;
    dynamicNotch.bands[0].dynThresh = -60.0f;
    dynamicNotch.bands[0].dynRange = -24.0f;

    Rig a (staticNotch), b (dynamicNotch);
    auto x = noise (11, 0.9, 24000);
    auto y = x;
    a.run (x, nullptr, 128);
    b.run (y, nullptr, 128);

    EXPECT_EQ (x, y);
    EXPECT_EQ (b.engine.dynGainDb[0].load(), 0.0f);
}

TEST (Engine, MonoFiltersLikeOneOfTwoEqualChannels)
{
    lorvel::Settings settings;
    settings.hpOn = true;
    settings.hpSlope = 2;
    settings.bands[1] = dynamicBell (2000.0f, -40.0f, 8.0f);
    settings.bands[5] = bell (6000.0f, -5.0f, 3.0f);

    Rig mono (settings), stereo (settings);
    const auto input = noise (21, 0.3, 20000);
    auto m = input, l = input, r = input;
    mono.run (m, nullptr, 333);
    stereo.run (l, &r, 333);

    EXPECT_EQ (m, l);
    EXPECT_EQ (l, r);
    // These last two checks guard against an empty success: the filters must have changed the
    // signal and the dynamic band must have moved.
    EXPECT_NE (m, input);
    EXPECT_NE (mono.engine.dynGainDb[1].load(), 0.0f);
}

TEST (Engine, OutputDoesNotDependOnHowBlocksAreCut)
{
    lorvel::Settings before;
    before.hpOn = true;
    before.hpFreq = 40.0f;
    before.hpSlope = 4;
    before.bands[0] = bell (400.0f, -6.0f, 1.0f);
    before.bands[2] = dynamicBell (1200.0f, -36.0f, -9.0f);
    auto after = before;
    after.bands[0].gain = 10.0f; // glides from the change on, until it comes to rest
    after.bands[0].freq = 700.0f;
    after.bands[2].dynOn = false;

    // 9001 = 281 * 32 + 9, so the settings change in the middle of a 32-sample piece.
    constexpr int changeAt = 9001;
    constexpr int length = 96000; // long enough for the glide to come to rest
    auto input = noise (5, 0.25, length);
    const auto tone = sine (1200.0, 0.3, sampleRate, length);
    for (int i = 0; i < length; ++i)
        input[(size_t) i] += i > 3000 ? tone[(size_t) i] : 0.0f; // the dynamic band moves

    const auto render = [&] (const std::function<int (int)>& nextBlockSize)
    {
        Rig rig (before);
        auto left = input;
        auto right = input;
        // The right channel has the opposite sign and half the level, so the two channels cannot
        // be swapped unnoticed.
        for (int i = 0; i < length; ++i)
            right[(size_t) i] *= -0.5f;

        for (int start = 0; start < length;)
        {
            if (start == changeAt)
                rig.engine.setSettings (after);
            auto size = std::min (nextBlockSize (start), length - start);
            // Ends a block exactly at the change. Without this, blocks of 32 would step from 8992
            // to 9024, `start == changeAt` would never hold and the new settings would never be
            // set.
            if (start < changeAt)
                size = std::min (size, changeAt - start);
            float* channels[] { left.data() + start, right.data() + start };
            rig.engine.process (channels, 2, size);
            start += size;
        }
        // Both channels are joined into one vector so that one comparison covers them.
        left.insert (left.end(), right.begin(), right.end());
        return left;
    };

    const auto reference = render ([] (int) { return 32; });
    // A fixed seed keeps the varying sizes the same from run to run.
    std::mt19937 rng (1234);
    std::uniform_int_distribution<int> sizes (1, 700);
    const std::function<int (int)> cuts[] {
        [] (int) { return 1; }, [] (int) { return 7; }, [] (int) { return 100; }, [] (int) { return 512; },
        [&] (int) { return sizes (rng); },
    };
    const char* names[] { "1", "7", "100", "512", "varying" };

    for (size_t k = 0; k < std::size (cuts); ++k)
    {
        const auto output = render (cuts[k]);
        double worst = 0.0;
        // The largest deviation over both channels; this test allows 1e-6 rather than asking for
        // equal bits.
        for (size_t i = 0; i < output.size(); ++i)
            worst = std::max (worst, (double) std::abs (output[i] - reference[i]));
        EXPECT_LT (worst, 1e-6) << "block size " << names[k];
    }

    // Confirms that the dynamic band was more than 1 dB down when the change came. If it had stood
    // still, the comparison would say nothing about dynamics.
    Rig moved (before);
    std::vector<float> probe (input.begin(), input.begin() + changeAt);
    moved.run (probe, nullptr, 32);
    EXPECT_LT (moved.engine.dynGainDb[2].load(), -1.0f);
}

TEST (Engine, SectionsAtRestAroundMovingOnesGiveTheSamplesOfPieceByPieceBitForBit)
{
    // Pass filters and bells at rest around two dynamic bands; midway a bell after them starts to
    // glide and another comes on, so the places at rest change. Blocks of one piece each run every
    // section piece by piece; longer blocks run those at rest in long stretches.
    lorvel::Settings before;
    before.hpOn = true;
    before.hpFreq = 50.0f;
    before.hpSlope = 7;
    before.lpOn = true;
    before.lpFreq = 14000.0f;
    before.lpSlope = 5;
    before.bands[0] = bell (150.0f, 3.0f, 0.8f);
    before.bands[1] = dynamicBell (600.0f, -30.0f, -8.0f);
    before.bands[3] = dynamicBell (3000.0f, -34.0f, 6.0f);
    before.bands[4] = bell (6000.0f, -4.0f, 2.0f);
    auto after = before;
    after.bands[4].gain = 5.0f;
    after.bands[5] = bell (10000.0f, 6.0f, 1.0f);

    // 4608 is 144 * 32, 48 * 96 and 9 * 512. The render loop does not cut blocks at the change, so
    // a block size that does not divide it would never set `after`.
    constexpr int changeAt = 3 * 1536; // where blocks of 32, 96 and 512 all begin
    constexpr int length = 32 * 600;
    auto input = noise (11, 0.2, length);
    const auto tone = sine (3000.0, 0.4, sampleRate, length);
    // The tone is on for samples 4001 to 8999 and again from 13001 to 17999, so the dynamic bands
    // move both ways, before and after the change of settings.
    for (int i = 0; i < length; ++i)
        input[(size_t) i] += i % 9000 > 4000 ? tone[(size_t) i] : 0.0f; // the dynamic bands move

    const auto render = [&] (int blockSize)
    {
        Rig rig (before);
        auto left = input, right = input;
        for (auto& sample : right)
            sample *= -0.7f;
        for (int start = 0; start < length; start += blockSize)
        {
            if (start == changeAt)
                rig.engine.setSettings (after);
            float* channels[] { left.data() + start, right.data() + start };
            rig.engine.process (channels, 2, std::min (blockSize, length - start));
        }
        left.insert (left.end(), right.begin(), right.end());
        return left;
    };

    using family::wide::Width;
    // The reference uses the baseline path and blocks of one piece; each other width and block
    // size is held against it.
    family::wide::limit (Width::baseline);
    const auto pieceByPiece = render (lorvel::Engine::pieceLength);
    for (const auto width : { Width::baseline, Width::avx2, Width::avx512 })
    {
        family::wide::limit (width);
        for (const auto blockSize : { 32, 96, 512 })
            EXPECT_EQ (render (blockSize), pieceByPiece) << "blocks of " << blockSize << ", vector width " << (int) width;
    }
    // The limit outlives this test, so it goes back to the widest setting for those that run after
    // it.
    family::wide::limit (Width::avx512);
}
