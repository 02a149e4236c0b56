#pragma once

#include "dsp/Coeffs.h"

#include <cmath>
#include <complex>

namespace testsupport
{
inline constexpr double pi = 3.14159265358979323846;

/** |H(e^jw)| of one section at `frequency`. */
inline double magnitude (const lorvel::Coeffs& c, double frequency, double sampleRate)
{
    const auto z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    const auto z2 = z1 * z1;
    return std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));
}

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

/** The bilinear transform maps `frequency` to this normalised analog frequency (1 at `designFrequency`). */
inline double warped (double frequency, double designFrequency, double sampleRate)
{
    return std::tan (pi * frequency / sampleRate) / std::tan (pi * designFrequency / sampleRate);
}

/** Analog prototypes of the cookbook filters at s = j * omega, normalised to the design frequency. */
namespace analog
{
    using Complex = std::complex<double>;

    inline double bell (double omega, double gainDb, double q)
    {
        const auto a = std::pow (10.0, gainDb / 40.0);
        const Complex s (0.0, omega);
        return std::abs ((s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0));
    }

    inline double lowShelf (double omega, double gainDb, double q)
    {
        const auto a = std::pow (10.0, gainDb / 40.0);
        const Complex s (0.0, omega);
        return std::abs (a * (s * s + s * (std::sqrt (a) / q) + a) / (a * s * s + s * (std::sqrt (a) / q) + 1.0));
    }

    inline double highShelf (double omega, double gainDb, double q)
    {
        const auto a = std::pow (10.0, gainDb / 40.0);
        const Complex s (0.0, omega);
        return std::abs (a * (a * s * s + s * (std::sqrt (a) / q) + 1.0) / (s * s + s * (std::sqrt (a) / q) + a));
    }

    inline double notch (double omega, double q)
    {
        const Complex s (0.0, omega);
        return std::abs ((s * s + 1.0) / (s * s + s / q + 1.0));
    }

    inline double bandPass (double omega, double q)
    {
        const Complex s (0.0, omega);
        return std::abs ((s / q) / (s * s + s / q + 1.0));
    }

    /** Butterworth of order n: |H|^2 = 1 / (1 + omega^(2n)), or omega^(-2n) for the high-pass. */
    inline double butterworth (double omega, int order, bool highPass)
    {
        const auto ratio = highPass ? 1.0 / omega : omega;
        return 1.0 / std::sqrt (1.0 + std::pow (ratio, 2.0 * order));
    }
} // namespace analog
} // namespace testsupport
