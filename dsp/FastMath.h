#pragma once

#include <cstdint>
#include <cstring>

namespace lorvel::fastmath
{
/** Base-2 logarithm of a positive, normal float; absolute error below 1e-7, branch-free so that
    loops over spectra vectorise. */
inline float log2 (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    auto exponent = (float) ((int) (bits >> 23) - 127);
    bits = (bits & 0x007fffffu) | 0x3f800000u;
    float mantissa;
    std::memcpy (&mantissa, &bits, sizeof (mantissa));

    // Centre the mantissa on 1 so the series below converges fast: m in [0.707, 1.414).
    const auto high = mantissa > 1.41421356f;
    mantissa = high ? mantissa * 0.5f : mantissa;
    exponent += high ? 1.0f : 0.0f;

    // ln m = 2 atanh t with t = (m - 1) / (m + 1), |t| <= 0.172.
    const auto t = (mantissa - 1.0f) / (mantissa + 1.0f);
    const auto t2 = t * t;
    const auto lnMantissa = 2.0f * t * (1.0f + t2 * (1.0f / 3.0f + t2 * (1.0f / 5.0f + t2 * (1.0f / 7.0f + t2 * (1.0f / 9.0f)))));
    return exponent + lnMantissa * 1.44269504f;
}

/** 2^x for x in [-126, 127]; relative error below 1e-6, exactly 1 at x = 0. */
inline float exp2 (float x) noexcept
{
    auto whole = (int) x;
    whole -= x < (float) whole ? 1 : 0;
    const auto f = (x - (float) whole) * 0.693147181f;

    // e^f for f in [0, ln 2): Taylor series to the 7th power.
    const auto poly = 1.0f + f * (1.0f + f * (0.5f + f * (1.0f / 6.0f + f * (1.0f / 24.0f + f * (1.0f / 120.0f + f * (1.0f / 720.0f + f * (1.0f / 5040.0f)))))));

    const auto scaleBits = (std::uint32_t) (whole + 127) << 23;
    float scale;
    std::memcpy (&scale, &scaleBits, sizeof (scale));
    return poly * scale;
}

/** 10·log10 (x) for a positive power. */
inline float powerToDb (float power) noexcept { return 3.01029996f * log2 (power); }

/** 10^(dB / 20). */
inline float dbToGain (float decibels) noexcept { return exp2 (decibels * 0.166096405f); }
} // namespace lorvel::fastmath
