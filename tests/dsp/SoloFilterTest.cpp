/*
 * Compares what SoloFilter does to sines with the analog prototypes, evaluated at the frequency
 * the bilinear transform maps each sine to, then times its fade-out. run() feeds a stereo signal
 * through in place, block by block, and the left and right amplitudes differ so that both channels
 * are checked on their own.
 */
#include "SignalHelpers.h"

#include "dsp/SoloFilter.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
constexpr double sampleRate = 48000.0;

void run (lorvel::SoloFilter& solo, std::vector<float>& left, std::vector<float>& right, int mode, double freq, double q, int blockSize)
{
    for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
    {
        float* channels[] { left.data() + start, right.data() + start };
        solo.process (channels, 2, (int) std::min ((size_t) blockSize, left.size() - start), mode, freq, q, sampleRate);
    }
}
} // namespace

TEST (SoloFilter, AuditionsBandLowAndHighPassRegions)
{
    constexpr double butterworthQ = 0.707;
    const struct
    {
        int mode;
        // effectiveQ is the Q the response is expected to show: 0.2 in band mode should act as
        // 0.5, and modes 2 and 3 should ignore the 5.0.
        double freq, q, effectiveQ;
    } cases[] { { 1, 1000.0, 4.0, 4.0 }, { 1, 300.0, 0.2, 0.5 }, { 2, 2000.0, 5.0, butterworthQ }, { 3, 200.0, 5.0, butterworthQ } };

    for (const auto& c : cases)
    {
        for (const auto ratio : { 0.25, 0.8, 1.0, 1.5, 4.0 })
        {
            const auto f = c.freq * ratio;
            lorvel::SoloFilter solo;
            auto left = sine (f, 0.5, sampleRate, 12000);
            auto right = sine (f, 0.25, sampleRate, 12000);
            run (solo, left, right, c.mode, c.freq, c.q, 480);

            const auto omega = warped (f, c.freq, sampleRate);
            const auto stage = analog::bandPass (omega, c.effectiveQ) / (omega / c.effectiveQ); // |1 / (s^2 + s/Q + 1)|
            // Indexed by mode. Low and high pass are two equal stages in a row, hence the squares:
            // at omega = 1 that is about 0.5, or -6 dB.
            const double expected[] { 0.0, analog::bandPass (omega, c.effectiveQ), stage * stage, std::pow (omega * omega * stage, 2.0) };
            // Measuring only the tail, at least 4000 samples, leaves the filter and its fade-in
            // time to settle.
            const auto start = wholePeriodsStart (f, sampleRate, 12000, 4000);
            EXPECT_NEAR (toDb (amplitudeAt (left, f, sampleRate, start, 12000) / 0.5), toDb (expected[c.mode]), 0.02)
                << "mode " << c.mode << " at " << f << " Hz, filter " << c.freq << " Hz";
            EXPECT_NEAR (toDb (amplitudeAt (right, f, sampleRate, start, 12000) / 0.25), toDb (expected[c.mode]), 0.02)
                << "mode " << c.mode << " at " << f << " Hz, filter " << c.freq << " Hz";
        }
    }
}

TEST (SoloFilter, EndedSoloFadesOutInAbout1724SamplesThenClearsItsStates)
{
    lorvel::SoloFilter solo;
    auto left = noise (1, 0.5, 8000), right = noise (2, 0.5, 8000);
    run (solo, left, right, lorvel::SoloFilter::highPass, 3000.0, 1.0, 256);
    // The fade-out count below only holds if it starts from a full mix.
    ASSERT_GT (solo.mix(), 0.999f);

    // 0.996^n < 0.001 first holds at n = ceil (ln 0.001 / ln 0.996).
    const auto expected = (int) std::ceil (std::log (0.001) / std::log (0.996));
    int samples = 0;
    // One-sample blocks show the mix after each step; the 10000 limit ends the loop if it never
    // reaches zero.
    while (solo.mix() > 0.0f && samples < 10000)
    {
        float l = 0.1f, r = -0.1f;
        float* channels[] { &l, &r };
        solo.process (channels, 2, 1, lorvel::SoloFilter::off, 1000.0, 1.0, sampleRate);
        ++samples;
    }

    EXPECT_NEAR (samples, expected, 2);
    EXPECT_TRUE (solo.isCleared());

    // Once cleared, a solo that is off must pass the input bit for bit.
    const auto input = noise (3, 0.5, 512);
    auto l = input, r = input;
    run (solo, l, r, lorvel::SoloFilter::off, 1000.0, 1.0, 512);
    EXPECT_EQ (l, input);
}
