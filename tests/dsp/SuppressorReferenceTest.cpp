/*
 * Holds the fast suppressor to a plainly written reference one and checks the pieces its gains are
 * built from. The main test feeds the same noise to both, and to copies limited to narrower vector
 * widths, switches the settings near the middle and compares gains and samples block by block.
 * Processing works in place, so each contender gets its own copy of the input. The other tests
 * measure the fast logarithm and exponential against the standard library, the sensitivity curve
 * against a formula in the test, and the FFT engine by which floats it writes.
 */
#include "tests/dsp/ReferenceSuppressor.h"
#include "tests/dsp/SuppressorTestSupport.h"
#include "family/WideVectors.h"

#include <gtest/gtest.h>

using namespace suppressortest;

namespace
{
// One run of the comparison: `settings` applies from the first block, `later` from the switch on.
// With no sidechain channels the suppressors are handed a null key.
struct Case
{
    const char* name;
    lorvel::SuppressorSettings settings;
    lorvel::SuppressorSettings later; // takes over half-way, so the tables must follow
    int numMain;
    int numSidechain;
};

// Starts from the parameter defaults and lets `change` edit that copy, so a case spells out just
// what differs. An assignment such as `s = wavyPoints` replaces the whole struct and therefore has
// to come before the single fields.
lorvel::SuppressorSettings with (std::function<void (lorvel::SuppressorSettings&)> change)
{
    auto settings = parameterDefaults();
    change (settings);
    return settings;
}

/** Noise with a resonance gliding from 400 Hz to 3 kHz and a fixed one at 9 kHz. */
std::vector<float> glidingResonance (int numSamples, juce::int64 seed)
{
    auto signal = noise (numSamples, 0.05f, seed);
    double phase = 0.0;
    for (size_t i = 0; i < signal.size(); ++i)
    {
        // Equal steps in time multiply the frequency by equal factors: 400 Hz at the start, about
        // 1095 Hz half-way, close to 3000 Hz at the end.
        const auto freq = 400.0 * std::pow (7.5, (double) i / (double) signal.size());
        // The phase is summed sample by sample because the frequency moves; multiplying the
        // current frequency by the elapsed time would sweep faster than intended.
        phase += juce::MathConstants<double>::twoPi * freq / rate;
        signal[i] += 0.3f * (float) std::sin (phase) + 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 9000.0 * (double) i / rate);
    }
    return signal;
}
} // namespace

TEST (SuppressorAgainstStraightforwardVersion, GainsWithinOneHundredthOfADecibel)
{
    const lorvel::SuppressorSettings wavyPoints = with ([] (auto& s)
    {
        s.sensitivityDb = { -24.0f, -20.0f, 6.0f, 12.0f, -6.0f, 3.0f, -18.0f, 9.0f, 0.0f, -12.0f };
    });
    // The rows pair contrasting settings, because a table kept from the first half shows up as a
    // difference in the second. The last two rows leave depth and threshold alone, so a table
    // rebuilt just when those change is caught as well.
    const Case cases[] {
        { "defaults, then sharp and deep", parameterDefaults(),
          with ([] (auto& s) { s.widthOct = 0.05f; s.depth = 1.0f; s.threshDb = 1.0f; }), 2, 0 },
        { "narrow with limits and a sculpted curve", with ([&] (auto& s) { s = wavyPoints; s.widthOct = 0.08f; s.depth = 1.0f; s.threshDb = 2.0f; s.lowHz = 150.0f; s.highHz = 9000.0f; }),
          with ([] (auto& s) { s.widthOct = 1.0f; s.threshDb = 0.0f; s.attackMs = 1.0f; s.releaseMs = 5.0f; }), 1, 0 },
        { "key mode, then own signal", with ([] (auto& s) { s.key = true; s.depth = 0.8f; }),
          with ([] (auto& s) { s.depth = 0.8f; }), 2, 2 },
        { "own signal, then narrow key mode", with ([] (auto& s) { s.widthOct = 0.5f; }),
          with ([&] (auto& s) { s = wavyPoints; s.key = true; s.widthOct = 0.01f; s.threshDb = 24.0f; s.depth = 1.0f; }), 1, 1 },
        { "only the curve changes", with ([] (auto& s) { s.depth = 1.0f; s.threshDb = 2.0f; }),
          with ([&] (auto& s) { s = wavyPoints; s.depth = 1.0f; s.threshDb = 2.0f; s.lowHz = 600.0f; s.highHz = 5000.0f; }), 1, 0 },
        { "only the width changes", with ([] (auto& s) { s.depth = 1.0f; s.threshDb = 2.0f; }),
          with ([] (auto& s) { s.depth = 1.0f; s.threshDb = 2.0f; s.widthOct = 0.1f; }), 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto length = (int) (1.5 * rate);
        Channels main, sidechain;
        for (int ch = 0; ch < c.numMain; ++ch)
            main.push_back (glidingResonance (length, 20 + ch));
        for (int ch = 0; ch < c.numSidechain; ++ch)
        {
            sidechain.push_back (noise (length, 0.02f, 30 + ch));
            addSine (sidechain.back(), 600.0 * (ch + 1), 0.4f);
        }

        auto fast = makeSuppressor (c.settings);
        auto straightforward = std::make_unique<reference::Suppressor> (rate);
        straightforward->setSettings (c.settings);
        // The same suppressor held to each narrower instruction set must agree with the widest bit for bit.
        struct Narrower
        {
            family::wide::Width width;
            std::unique_ptr<Suppressor> suppressor;
            Channels out;
        };
        std::vector<Narrower> narrower;
        // Adds the widths below the widest this machine runs. Where the widest is the baseline
        // itself, the list stays empty and the bit-for-bit check has nothing to compare.
        for (const auto width : { family::wide::Width::baseline, family::wide::Width::avx2 })
            if (width < family::wide::widest())
                narrower.push_back ({ width, makeSuppressor (c.settings), main });
        auto fastOut = main, referenceOut = main;

        const auto blockSize = 512;
        const auto switchAt = (size_t) length / 2;
        auto largestGainDifference = 0.0f, largestSampleDifference = 0.0f;
        for (size_t start = 0; start < (size_t) length; start += blockSize)
        {
            // True for exactly one block, since the range is as long as a block: of 72000 samples
            // the middle is 36000, and the first block start past it is 71 * 512 = 36352. The
            // suppressors all switch before that block is processed, otherwise they would be
            // compared under different settings.
            if (start >= switchAt && start < switchAt + blockSize)
            {
                fast->setSettings (c.later);
                for (auto& n : narrower)
                    n.suppressor->setSettings (c.later);
                straightforward->setSettings (c.later);
            }
            // 72000 is no multiple of 512, so the last block starts at 71680 and has 320 samples.
            const auto n = (int) std::min ((size_t) blockSize, (size_t) length - start);
            std::vector<float*> fastPointers, referencePointers;
            std::vector<const float*> sidechainPointers;
            for (size_t ch = 0; ch < main.size(); ++ch)
            {
                fastPointers.push_back (fastOut[ch].data() + start);
                referencePointers.push_back (referenceOut[ch].data() + start);
            }
            for (auto& channel : sidechain)
                sidechainPointers.push_back (channel.data() + start);
            const auto* const* key = sidechain.empty() ? nullptr : sidechainPointers.data();
            fast->process (fastPointers.data(), c.numMain, n, key, c.numSidechain);
            straightforward->process (referencePointers.data(), c.numMain, n, key, c.numSidechain);
            for (auto& narrow : narrower)
            {
                std::vector<float*> pointers;
                for (auto& channel : narrow.out)
                    pointers.push_back (channel.data() + start);
                // The limit outlives the call and is lifted again right after it; otherwise `fast`
                // would run its next block at the narrow width and the two would agree for the
                // wrong reason.
                family::wide::limit (narrow.width);
                narrow.suppressor->process (pointers.data(), c.numMain, n, key, c.numSidechain);
                family::wide::limit (family::wide::Width::avx512);
            }

            // Compared after each block and not just at the end, so a difference that fades again
            // after the switch still counts.
            for (int k = 0; k < Suppressor::numBins; ++k)
                largestGainDifference = std::max (largestGainDifference, std::abs (fast->reductionDbAt (k) - straightforward->gainDb[(size_t) k]));
            for (size_t ch = 0; ch < main.size(); ++ch)
                for (size_t i = start; i < start + (size_t) n; ++i)
                    largestSampleDifference = std::max (largestSampleDifference, std::abs (fastOut[ch][i] - referenceOut[ch][i]));
        }

        for (const auto& narrow : narrower)
            EXPECT_TRUE (narrow.out == fastOut) << "the widest path and width " << (int) narrow.width << " differ";
        EXPECT_LT (largestGainDifference, 0.01f);
        EXPECT_LT (largestSampleDifference, 1.0e-3f);
        // Two suppressors that leave the signal alone would agree perfectly, so the final state
        // has to show a cut of more than 1 dB.
        EXPECT_LT (deepestCutDb (reductions (*fast), 0.0, rate / 2), -1.0f) << "the case should cut something";
    }
}

TEST (SuppressorFastMath, LogAndExpAgreeWithTheLibrary)
{
    for (auto x = 1.0e-13; x < 1.0e13; x *= 1.0173)
    {
        // Taken from x after rounding to float, so that rounding is not charged to the fast
        // version. The fixed part of the tolerance matters near x = 1, where the logarithm passes
        // zero; at 1e13 the logarithm is about 43.2 and the tolerance about 1.3e-5.
        const auto expected = std::log2 ((double) (float) x);
        ASSERT_NEAR (lorvel::fastmath::log2 ((float) x), expected, 2.0e-6 + 2.5e-7 * std::abs (expected)) << x;
    }

    // The quotient measures relative error: the results run from 2^-30 to 2^30, and one absolute
    // tolerance could not suit both ends.
    for (auto x = -30.0; x <= 30.0; x += 0.0137)
        ASSERT_NEAR (lorvel::fastmath::exp2 ((float) x) / std::exp2 ((float) x), 1.0, 2.0e-6) << x;
    EXPECT_EQ (lorvel::fastmath::dbToGain (0.0f), 1.0f);
}

TEST (SuppressorSensitivity, SmoothstepBetweenPointsOnALogAxis)
{
    const lorvel::SensitivityPoints points { -24.0f, -12.0f, 0.0f, 12.0f, 6.0f, 0.0f, -6.0f, 3.0f, 9.0f, -3.0f };
    const auto& f = lorvel::sensitivityFreqs;
    EXPECT_EQ (f.front(), 30.0f);
    EXPECT_EQ (f.back(), 12000.0f);

    struct Case { double freqHz; double expectedDb; };
    // Beyond 30 Hz and 12 kHz the curve is expected to hold its end values. The 12 kHz entry is
    // needed here because the loop below adds just the left end of each segment.
    std::vector<Case> cases { { 10.0, -24.0 }, { 30.0, -24.0 }, { 12000.0, -3.0 }, { 20000.0, -3.0 } };
    for (size_t i = 0; i + 1 < f.size(); ++i)
    {
        const auto a = (double) f[i], b = (double) f[i + 1];
        const auto at = [&] (double t) { return a * std::pow (b / a, t); };
        // At a quarter of the way the smoothstep is 0.0625 * 2.5 = 0.15625, so between -24 and -12
        // dB the curve reads -22.125 dB where a straight line gives -21. Half-way both agree, so
        // that point tests the logarithmic axis and not the shape.
        const auto smooth = [&] (double t) { return points[i] + (points[i + 1] - points[i]) * t * t * (3.0 - 2.0 * t); };
        cases.push_back ({ a, points[i] });
        cases.push_back ({ at (0.5), 0.5 * (points[i] + points[i + 1]) });
        cases.push_back ({ at (0.25), smooth (0.25) });
    }

    for (const auto& c : cases)
        EXPECT_NEAR (lorvel::sensitivityDbAt (c.freqHz, points), c.expectedDb, 1.0e-4) << c.freqHz << " Hz";
}

TEST (ReferenceSuppressorFft, RunsOnFftwNotOnJucesFallback)
{
    // FFTW's real transform writes only the non-negative frequencies; JUCE's fallback engine fills the
    // whole buffer with the mirrored half. An untouched tail therefore tells the engines apart.
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft (order);
    constexpr float untouched = 12345.0f;
    // Room for 8192 floats: 4096 real samples go in, and 2049 complex bins come out in floats 0 to
    // 4097. The tail checked below starts right after them.
    std::vector<float> data (2 * size, untouched);
    for (int i = 0; i < size; ++i)
        data[(size_t) i] = (float) std::cos (juce::MathConstants<double>::twoPi * 5.0 * i / size);

    fft.performRealOnlyForwardTransform (data.data(), true);

    // Without scaling, a cosine of amplitude 1 gives size / 2 = 2048 at its bin. Bins are stored
    // as pairs of real and imaginary part, so bin 5 sits in floats 10 and 11.
    EXPECT_NEAR (data[10], size / 2.0f, 1.0e-2f) << "bin 5, real part";
    EXPECT_NEAR (data[11], 0.0f, 1.0e-2f) << "bin 5, imaginary part";
    for (size_t i = size + 2; i < data.size(); ++i)
        ASSERT_EQ (data[i], untouched) << "float " << i << " was written: this is JUCE's fallback FFT";
}
