#pragma once

#include "dsp/Settings.h"

#include <array>
#include <cmath>

namespace lorvel
{
/** One normalised biquad section (a0 divided out):
    H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2). Default is the identity. */
struct Coeffs
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

/** True when every coefficient is within `tolerance` of the identity section. */
inline bool isIdentity (const Coeffs& c, double tolerance) noexcept
{
    return std::abs (c.b0 - 1.0) < tolerance && std::abs (c.b1) < tolerance && std::abs (c.b2) < tolerance
        && std::abs (c.a1) < tolerance && std::abs (c.a2) < tolerance;
}

inline constexpr int numPassSections = 8; // 96 dB/oct = 16th order = 8 second-order sections
inline constexpr int numSlopeChoices = 8;
inline constexpr int numLayoutSections = 2 * numPassSections + numBands;

/** dB per octave of each high-/low-pass slope choice; the filter order is the value / 6. */
inline constexpr std::array<int, numSlopeChoices> slopeDbPerOctave { 6, 12, 18, 24, 36, 48, 72, 96 };

/** The static filter set of one snapshot, grouped by kind (the engine runs high-pass, bands, low-pass). */
struct Layout
{
    std::array<Coeffs, numPassSections> hp {};
    std::array<Coeffs, numPassSections> lp {};
    std::array<Coeffs, numBands> bands {};

    /** Section `index` of the 22, in the order above. */
    const Coeffs& section (int index) const noexcept
    {
        if (index < numPassSections)
            return hp[(size_t) index];
        if (index < 2 * numPassSections)
            return lp[(size_t) (index - numPassSections)];
        return bands[(size_t) (index - 2 * numPassSections)];
    }
};
} // namespace lorvel
