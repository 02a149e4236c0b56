#pragma once

#include <cstdint>
#include <cstring>

namespace lorvel::fastmath
{
/** Base-2 logarithm of a positive, normal float; absolute error below 1e-6 (plus float rounding).
    Integer arithmetic only, no branches, so that loops over spectra vectorise. */
inline float log2 (float x) noexcept
{
    // Split x into 2^e · m with m in [sqrt 0.5, sqrt 2), where the series below converges fast.
    constexpr std::uint32_t sqrtHalfBits = 0x3f3504f3u;
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    const auto offset = bits - sqrtHalfBits;
    const auto exponent = (float) ((std::int32_t) offset >> 23);
    const std::uint32_t mantissaBits = (offset & 0x007fffffu) + sqrtHalfBits;
    float mantissa;
    std::memcpy (&mantissa, &mantissaBits, sizeof (mantissa));

    // ln m = 2 atanh t with t = (m - 1) / (m + 1), |t| <= 0.172.
    const auto t = (mantissa - 1.0f) / (mantissa + 1.0f);
    const auto t2 = t * t;
    const auto lnMantissa = 2.0f * t * (1.0f + t2 * (1.0f / 3.0f + t2 * (1.0f / 5.0f + t2 * (1.0f / 7.0f + t2 * (1.0f / 9.0f)))));
    return exponent + lnMantissa * 1.44269504f;
}

/** 2^x for x in (-126, 127); relative error below 1e-6, exactly 1 at x = 0. No branches. */
inline float exp2 (float x) noexcept
{
    constexpr float bias = 128.0f; // makes the truncation below a floor for every x above -128
    const auto whole = (int) (x + bias) - (int) bias;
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
