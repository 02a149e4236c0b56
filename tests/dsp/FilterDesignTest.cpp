/*
 * Checks the filter designs without running audio: coefficients come from forBand for one band or
 * from layoutFor for a whole set, and their magnitude at chosen frequencies is compared with the
 * analog formulas. Probe frequencies are warped first, as the designs go through the bilinear
 * transform. Cases that must give the very same filter, such as clamped frequencies, bands that
 * are off or the ignored gain of a notch, compare coefficients exactly.
 */
#include "FilterResponse.h"

#include "dsp/FilterDesign.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testsupport;

namespace
{
lorvel::Band makeBand (int type, float freq, float gain, float q)
{
    lorvel::Band band;
    band.on = true;
    band.type = type;
    band.freq = freq;
    band.gain = gain;
    band.q = q;
    return band;
}

// Exact on purpose, with no tolerance: it is meant for designs that must take the same path
// through the arithmetic.
bool sameCoeffs (const lorvel::Coeffs& a, const lorvel::Coeffs& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

// Default coefficients are the identity: b0 is 1 and the rest are 0, so the signal passes
// unchanged.
bool isExactIdentity (const lorvel::Coeffs& c) { return sameCoeffs (c, lorvel::Coeffs {}); }

// Multiples of the band's own frequency, from a tenth of it to 4.5 times, so both skirts and the
// centre are probed.
constexpr double probeRatios[] { 0.1, 0.35, 0.7, 1.0, 1.25, 2.0, 4.5 };
} // namespace

TEST (FilterDesign, BandShapesMatchTheirAnalogPrototypesThroughTheBilinearTransform)
{
    struct Case
    {
        int type;
        double sampleRate;
        float freq, gain, q;
    };
    // The second notch asks for 18 dB of gain although its prototype takes none, so a gain that
    // leaked into the design would show.
    const Case cases[] {
        { 0, 48000.0, 1000.0f, 12.0f, 0.7f }, { 0, 44100.0, 250.0f, -9.0f, 4.0f }, { 0, 96000.0, 8000.0f, 24.0f, 18.0f },
        { 1, 48000.0, 100.0f, 6.0f, 0.707f }, { 1, 44100.0, 600.0f, -15.0f, 2.0f },
        { 2, 48000.0, 10000.0f, 9.0f, 0.707f }, { 2, 96000.0, 3000.0f, -24.0f, 1.5f },
        { 3, 48000.0, 1000.0f, 0.0f, 1.0f }, { 3, 44100.0, 60.0f, 18.0f, 10.0f },
    };

    for (const auto& c : cases)
    {
        const auto coeffs = lorvel::design::forBand (c.sampleRate, makeBand (c.type, c.freq, c.gain, c.q));
        for (const auto ratio : probeRatios)
        {
            const auto f = c.freq * ratio;
            // Leaves out probes near or past Nyquist. For the shelf at 10 kHz and 48 kHz the limit
            // is 21.6 kHz: the ratio 2.0 is still probed, 4.5 is not.
            if (f >= 0.45 * c.sampleRate)
                continue;

            const auto omega = warped (f, c.freq, c.sampleRate);
            // The order must follow the type numbers, as the type is used as the index: 0 bell, 1
            // low shelf, 2 high shelf, 3 notch.
            const double expected[] { analog::bell (omega, c.gain, c.q), analog::lowShelf (omega, c.gain, c.q),
                                      analog::highShelf (omega, c.gain, c.q), analog::notch (omega, c.q) };
            const auto wanted = expected[c.type];
            const auto got = magnitude (coeffs, f, c.sampleRate);
            // At its centre a notch is 0, which has no finite dB value, so there the plain
            // magnitude is checked instead.
            if (wanted < 1e-9)
                EXPECT_LT (got, 1e-9) << "type " << c.type << " at " << f << " Hz, sr " << c.sampleRate;
            else
                EXPECT_NEAR (toDb (got), toDb (wanted), 1e-6)
                    << "type " << c.type << " f0 " << c.freq << " gain " << c.gain << " q " << c.q << " at " << f << " Hz, sr " << c.sampleRate;
        }
    }
}

TEST (FilterDesign, ZeroGainBellsAndShelvesAreFlatAndNotchesIgnoreGain)
{
    for (const auto type : { 0, 1, 2 })
    {
        const auto coeffs = lorvel::design::forBand (48000.0, makeBand (type, 700.0f, 0.0f, 3.0f));
        for (const auto f : { 20.0, 700.0, 5000.0, 20000.0 })
            EXPECT_NEAR (magnitude (coeffs, f, 48000.0), 1.0, 1e-12) << "type " << type << " at " << f;
    }

    const auto reference = lorvel::design::forBand (48000.0, makeBand (3, 700.0f, 0.0f, 3.0f));
    // The notch must be closed at its centre and nearly open far below it, which shows that the
    // reference is a real notch before others are compared with it.
    EXPECT_LT (magnitude (reference, 700.0, 48000.0), 1e-12);
    EXPECT_NEAR (magnitude (reference, 20.0, 48000.0), 1.0, 1e-3);
    for (const auto gain : { -24.0f, 7.5f, 24.0f })
        EXPECT_TRUE (sameCoeffs (lorvel::design::forBand (48000.0, makeBand (3, 700.0f, gain, 3.0f)), reference)) << gain;
}

TEST (FilterDesign, BandsThatAreOffOrOfUnknownTypeAreIdentity)
{
    auto off = makeBand (0, 1000.0f, 12.0f, 1.0f);
    off.on = false;
    EXPECT_TRUE (isExactIdentity (lorvel::design::forBand (48000.0, off)));
    // Types just below, just above and far above the valid 0 to 3.
    for (const auto type : { -1, 4, 99 })
        EXPECT_TRUE (isExactIdentity (lorvel::design::forBand (48000.0, makeBand (type, 1000.0f, 12.0f, 1.0f)))) << type;
}

TEST (FilterDesign, DesignFrequencyIsClampedBetweenOneHertzAndNineTenthsOfNyquist)
{
    const struct
    {
        double sampleRate;
        float requested;
        // The upper limit is 0.9 times half the sample rate: 0.9 * 22050 = 19845 Hz and 0.9 *
        // 24000 = 21600 Hz. The requested and the designed frequency must give identical
        // coefficients.
        float designed;
    } cases[] { { 48000.0, 0.5f, 1.0f }, { 44100.0, 30000.0f, 19845.0f }, { 48000.0, 22000.0f, 21600.0f } };

    for (const auto& c : cases)
        for (const auto type : { 0, 1, 2, 3 })
            EXPECT_TRUE (sameCoeffs (lorvel::design::forBand (c.sampleRate, makeBand (type, c.requested, 6.0f, 2.0f)),
                                     lorvel::design::forBand (c.sampleRate, makeBand (type, c.designed, 6.0f, 2.0f))))
                << "type " << type << " requested " << c.requested << " at " << c.sampleRate;
}

TEST (FilterDesign, EverySlopeIsButterworthOfItsOrder)
{
    const double sampleRate = 48000.0;
    for (int slope = 0; slope < lorvel::numSlopeChoices; ++slope)
    {
        // Each order adds 6 dB per octave, so a slope of 96 dB per octave is order 16.
        const auto order = lorvel::slopeDbPerOctave[(size_t) slope] / 6;
        for (const auto highPass : { true, false })
        {
            lorvel::Settings settings;
            // A low-pass at 100 Hz leaves room for the stop-band probes at 1600 and 3200 Hz, well
            // below Nyquist.
            const auto cutoff = highPass ? 300.0f : 100.0f;
            settings.hpOn = highPass;
            settings.hpFreq = cutoff;
            settings.hpSlope = slope;
            settings.lpOn = ! highPass;
            settings.lpFreq = cutoff;
            settings.lpSlope = slope;

            const auto layout = lorvel::layoutFor (settings, sampleRate);
            const auto& used = highPass ? layout.hp : layout.lp;
            const auto& unused = highPass ? layout.lp : layout.hp;

            // The sections run in series, so their magnitudes multiply; unused ones are identity
            // and contribute 1.
            const auto response = [&] (double f)
            {
                auto gain = 1.0;
                for (const auto& c : used)
                    gain *= magnitude (c, f, sampleRate);
                return gain;
            };

            const auto filled = std::count_if (used.begin(), used.end(), [] (auto& c) { return ! isExactIdentity (c); });
            // A section covers two orders, and an odd order needs one more for what remains: order
            // 3 fills 2 sections, order 16 fills 8.
            EXPECT_EQ (filled, (order + 1) / 2) << "slope " << slope;
            EXPECT_TRUE (std::all_of (unused.begin(), unused.end(), isExactIdentity));

            // A Butterworth filter passes half the power at its cutoff whatever its order, and 10
            // * log10 (0.5) is -3.0103 dB.
            EXPECT_NEAR (toDb (response (cutoff)), -3.0103, 1e-6) << "slope " << slope << " hp " << highPass;
            for (const auto ratio : { 0.125, 0.5, 0.9, 1.1, 2.0, 6.0 })
            {
                const auto f = cutoff * ratio;
                EXPECT_NEAR (toDb (response (f)), toDb (analog::butterworth (warped (f, cutoff, sampleRate), order, highPass)), 1e-6)
                    << "slope " << slope << " hp " << highPass << " at " << f;
            }

            // Far into the stop band each octave takes 6 dB per order (the low-pass a little more,
            // as the bilinear transform squeezes the octave towards Nyquist).
            const auto near = highPass ? cutoff / 16.0 : cutoff * 16.0;
            const auto far = highPass ? near / 2.0 : near * 2.0;
            const auto octaveDrop = toDb (response (near)) - toDb (response (far));
            // A factor of 2 in magnitude is 6.02 dB. The tolerance grows with the order, so order
            // 4 must drop 24.08 dB give or take 0.6.
            EXPECT_NEAR (octaveDrop, 6.02 * order, 0.15 * order) << "slope " << slope << " hp " << highPass;
        }
    }
}

TEST (FilterDesign, PassFiltersThatAreOffAreIdentityWhateverTheirSlope)
{
    lorvel::Settings settings;
    // The steepest slopes are chosen while both filters stay off, so a slope that was applied
    // regardless would fill sections.
    settings.hpSlope = 7;
    settings.lpSlope = 7;
    settings.bands[2] = makeBand (0, 900.0f, 5.0f, 1.0f);
    const auto layout = lorvel::layoutFor (settings, 44100.0);

    EXPECT_TRUE (std::all_of (layout.hp.begin(), layout.hp.end(), isExactIdentity));
    EXPECT_TRUE (std::all_of (layout.lp.begin(), layout.lp.end(), isExactIdentity));
    EXPECT_TRUE (sameCoeffs (layout.bands[2], lorvel::design::forBand (44100.0, settings.bands[2])));
    EXPECT_TRUE (isExactIdentity (layout.bands[0]));
    // Section numbers count both pass filters before the bands, so band 2 follows 2 *
    // numPassSections sections.
    EXPECT_TRUE (sameCoeffs (layout.section (2 * lorvel::numPassSections + 2), layout.bands[2]));
}
