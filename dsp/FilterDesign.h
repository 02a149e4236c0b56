#pragma once

#include "dsp/Coeffs.h"
#include "dsp/Settings.h"

namespace lorvel
{
/** Audio EQ Cookbook biquads and Butterworth cascades, in double precision. Pure functions, no
    allocation: the engine calls them on the audio thread, the graph on the message thread. */
namespace design
{
    /** The design frequency actually used: at least 1 Hz, at most 0.45 of the sample rate. */
    double clampFrequency (double sampleRate, double frequency) noexcept;

    /** The section of one EQ band (bell, low shelf, high shelf or notch); identity when off. */
    Coeffs forBand (double sampleRate, const Band& band) noexcept;

    /** One band's design with all but its gain worked out, so that a dynamic band is redesigned at
        a new gain without trigonometry: `BandShape (rate, band).withGain (band.gain)` is
        `forBand (rate, band)`, bit for bit. */
    class BandShape
    {
    public:
        BandShape() = default;
        BandShape (double sampleRate, const Band& band) noexcept;

        Coeffs withGain (float gainDb) const noexcept;

    private:
        int type = -1; // -1 or out of range: identity
        double q = 1.0;
        double cosW0 = 1.0;
        double sinW0 = 0.0;
    };

    /** Constant 0 dB peak band-pass. */
    Coeffs bandPass (double sampleRate, double frequency, double q) noexcept;

    /** Second-order low- and high-pass. */
    Coeffs lowPass (double sampleRate, double frequency, double q) noexcept;
    Coeffs highPass (double sampleRate, double frequency, double q) noexcept;

    /** First-order bilinear low- and high-pass. */
    Coeffs firstOrderLowPass (double sampleRate, double frequency) noexcept;
    Coeffs firstOrderHighPass (double sampleRate, double frequency) noexcept;
} // namespace design

/** High-pass and low-pass Butterworth cascades and the six band sections of `settings`. */
Layout layoutFor (const Settings& settings, double sampleRate) noexcept;
} // namespace lorvel
