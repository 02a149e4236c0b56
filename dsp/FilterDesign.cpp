/*
 * Turns frequencies, gains and slopes into biquad coefficients scaled so that a0 is 1. layoutFor
 * builds a whole curve: butterworth fills the pass filters' slots through the callbacks it is
 * given, and forBand designs each band. Bands go through BandShape, whose constructor does the
 * trigonometry and whose withGain does the rest, so a band can be redesigned for a new gain alone.
 * Each design frequency passes through clampFrequency before it reaches a sine, cosine or tangent.
 */
#include "dsp/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace lorvel
{
namespace
{
constexpr double pi = 3.14159265358979323846;

/** The cosine and sine of a design frequency's angle, after clamping. */
struct Angle
{
    static Angle of (double sampleRate, double frequency) noexcept
    {
        // 12 kHz at 48 kHz gives a quarter turn: cosine 0, sine 1.
        const auto w0 = 2.0 * pi * design::clampFrequency (sampleRate, frequency) / sampleRate;
        return { std::cos (w0), std::sin (w0) };
    }

    double cosW0, sinW0;
};

Coeffs normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

Coeffs shelf (const Angle& w, double gainDb, double q, bool low) noexcept
{
    // Dividing by 40 rather than 20 gives the square root of the gain, as the shelf reaches a
    // squared: for 12 dB, a is about 2 and the shelf about 4.
    const auto a = std::pow (10.0, gainDb / 40.0);
    const auto alpha = w.sinW0 / (2.0 * q);
    const auto s = 2.0 * std::sqrt (a) * alpha;
    const auto c = low ? w.cosW0 : -w.cosW0; // the high shelf mirrors the low shelf in cos
    // Mirroring the frequency axis also flips b1 and a1, which this sign does for the high shelf.
    const auto sign = low ? 1.0 : -1.0;

    // At 0 dB a is 1 and both halves agree (b0 = a0 = 2 + s, b2 = a2 = 2 - s, b1 = a1), so the
    // section is an identity.
    return normalised (a * ((a + 1.0) - (a - 1.0) * c + s),
                       sign * 2.0 * a * ((a - 1.0) - (a + 1.0) * c),
                       a * ((a + 1.0) - (a - 1.0) * c - s),
                       (a + 1.0) + (a - 1.0) * c + s,
                       -sign * 2.0 * ((a - 1.0) + (a + 1.0) * c),
                       (a + 1.0) + (a - 1.0) * c - s);
}

/** Writes the Butterworth cascade of `slopeIndex` into `slots`, from slot 0 upward. */
template <typename FirstOrder, typename SecondOrder>
void butterworth (std::array<Coeffs, numPassSections>& slots, int slopeIndex, FirstOrder firstOrder, SecondOrder secondOrder)
{
    const auto index = std::clamp (slopeIndex, 0, numSlopeChoices - 1);
    // Each order adds 6 dB per octave: 18 gives order 3, one first-order and one second-order
    // section. The slots must have room for half the order, rounded up.
    const auto order = slopeDbPerOctave[(size_t) index] / 6;
    size_t slot = 0;

    if (order % 2 != 0)
        slots[slot++] = firstOrder();

    // The sections differ only in q: order 4 takes about 1.31 and 0.54, and order 3 takes 1 beside
    // its first-order section.
    for (int k = 1; k <= order / 2; ++k)
        slots[slot++] = secondOrder (1.0 / (2.0 * std::sin ((2 * k - 1) * pi / (2.0 * order))));
}
} // namespace

double design::clampFrequency (double sampleRate, double frequency) noexcept
{
    // The upper limit keeps the angle below half a turn, where the sine would reach 0 and the
    // first-order tangent would grow without bound. 30 kHz at 44.1 kHz becomes 19845 Hz.
    return std::min (0.45 * sampleRate, std::max (1.0, frequency));
}

design::BandShape::BandShape (double sampleRate, const Band& band) noexcept
    : type (band.on ? band.type : -1), q (band.q)
{
    // Relies on the band types being numbered without gaps from bell to notch.
    if (type < bell || type > notch)
        return;

    const auto w = Angle::of (sampleRate, band.freq);
    cosW0 = w.cosW0;
    sinW0 = w.sinW0;
}

Coeffs design::BandShape::withGain (float gainDb) const noexcept
{
    const Angle w { cosW0, sinW0 };

    switch (type)
    {
        case bell:
        {
            // Since a multiplies alpha above and divides it below, a cut is the exact inverse of
            // the equal boost, and 0 dB is an identity.
            const auto a = std::pow (10.0, gainDb / 40.0);
            const auto alpha = sinW0 / (2.0 * q);
            return normalised (1.0 + alpha * a, -2.0 * cosW0, 1.0 - alpha * a,
                               1.0 + alpha / a, -2.0 * cosW0, 1.0 - alpha / a);
        }
        case lowShelf:
            return shelf (w, gainDb, q, true);
        case highShelf:
            return shelf (w, gainDb, q, false);
        case notch:
        {
            const auto alpha = sinW0 / (2.0 * q);
            // The gain plays no part here.
            return normalised (1.0, -2.0 * cosW0, 1.0, 1.0 + alpha, -2.0 * cosW0, 1.0 - alpha);
        }
        default:
            return {};
    }
}

Coeffs design::forBand (double sampleRate, const Band& band) noexcept
{
    return BandShape (sampleRate, band).withGain (band.gain);
}

Coeffs design::bandPass (double sampleRate, double frequency, double q) noexcept
{
    const auto w = Angle::of (sampleRate, frequency);
    const auto alpha = w.sinW0 / (2.0 * q);
    // The b values sum to 0, so a constant offset in the signal adds nothing to a measured level.
    return normalised (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * w.cosW0, 1.0 - alpha);
}

Coeffs design::lowPass (double sampleRate, double frequency, double q) noexcept
{
    const auto w = Angle::of (sampleRate, frequency);
    const auto alpha = w.sinW0 / (2.0 * q);
    const auto oneMinusCos = 1.0 - w.cosW0;
    // At 0 Hz both sums are 2 - 2 cos, so the gain there is 1.
    return normalised (oneMinusCos / 2.0, oneMinusCos, oneMinusCos / 2.0, 1.0 + alpha, -2.0 * w.cosW0, 1.0 - alpha);
}

Coeffs design::highPass (double sampleRate, double frequency, double q) noexcept
{
    const auto w = Angle::of (sampleRate, frequency);
    const auto alpha = w.sinW0 / (2.0 * q);
    const auto onePlusCos = 1.0 + w.cosW0;
    // The signs of b make the gain 0 at 0 Hz and 1 at half the sample rate.
    return normalised (onePlusCos / 2.0, -onePlusCos, onePlusCos / 2.0, 1.0 + alpha, -2.0 * w.cosW0, 1.0 - alpha);
}

Coeffs design::firstOrderLowPass (double sampleRate, double frequency) noexcept
{
    // The tangent makes up for the bilinear transform's bending of the frequency axis, so the
    // corner lands where asked. 12 kHz at 48 kHz gives k = 1, hence b0 = b1 = 0.5 and a1 = 0.
    const auto k = std::tan (pi * clampFrequency (sampleRate, frequency) / sampleRate);
    return { k / (1.0 + k), k / (1.0 + k), 0.0, (k - 1.0) / (k + 1.0), 0.0 };
}

Coeffs design::firstOrderHighPass (double sampleRate, double frequency) noexcept
{
    const auto k = std::tan (pi * clampFrequency (sampleRate, frequency) / sampleRate);
    return { 1.0 / (1.0 + k), -1.0 / (1.0 + k), 0.0, (k - 1.0) / (k + 1.0), 0.0 };
}

Layout layoutFor (const Settings& settings, double sampleRate) noexcept
{
    // A filter that is off, and slots beyond a slope's need, keep what the default layout holds.
    Layout layout;

    if (settings.hpOn)
        butterworth (
            layout.hp, settings.hpSlope, [&] { return design::firstOrderHighPass (sampleRate, settings.hpFreq); },
            [&] (double q) { return design::highPass (sampleRate, settings.hpFreq, q); });

    if (settings.lpOn)
        butterworth (
            layout.lp, settings.lpSlope, [&] { return design::firstOrderLowPass (sampleRate, settings.lpFreq); },
            [&] (double q) { return design::lowPass (sampleRate, settings.lpFreq, q); });

    for (size_t i = 0; i < layout.bands.size(); ++i)
        layout.bands[i] = design::forBand (sampleRate, settings.bands[i]);

    return layout;
}
} // namespace lorvel
