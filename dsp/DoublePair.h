#pragma once

// A (left, right) pair of doubles and the few operations the cascade needs: SSE2 where the target
// has it, plain code with the same IEEE results elsewhere (arm64, for one).
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lorvel::pair
{
#if defined(__SSE2__)
using DoublePair = __m128d;

inline DoublePair broadcast (double value) noexcept { return _mm_set1_pd (value); }
inline DoublePair zero() noexcept { return _mm_setzero_pd(); }
/** `from` is 16-byte aligned, as is `to` below. */
inline DoublePair load (const double* from) noexcept { return _mm_load_pd (from); }
inline void store (double* to, DoublePair value) noexcept { _mm_store_pd (to, value); }
inline DoublePair add (DoublePair x, DoublePair y) noexcept { return _mm_add_pd (x, y); }
inline DoublePair sub (DoublePair x, DoublePair y) noexcept { return _mm_sub_pd (x, y); }
inline DoublePair mul (DoublePair x, DoublePair y) noexcept { return _mm_mul_pd (x, y); }
/** Each value as a float would hold it. */
inline DoublePair roundToFloat (DoublePair value) noexcept { return _mm_cvtps_pd (_mm_cvtpd_ps (value)); }
#else
struct DoublePair
{
    double left, right;
};

inline DoublePair broadcast (double value) noexcept { return { value, value }; }
inline DoublePair zero() noexcept { return { 0.0, 0.0 }; }
inline DoublePair load (const double* from) noexcept { return { from[0], from[1] }; }
inline void store (double* to, DoublePair value) noexcept
{
    to[0] = value.left;
    to[1] = value.right;
}
inline DoublePair add (DoublePair x, DoublePair y) noexcept { return { x.left + y.left, x.right + y.right }; }
inline DoublePair sub (DoublePair x, DoublePair y) noexcept { return { x.left - y.left, x.right - y.right }; }
inline DoublePair mul (DoublePair x, DoublePair y) noexcept { return { x.left * y.left, x.right * y.right }; }
inline DoublePair roundToFloat (DoublePair value) noexcept
{
    return { (double) (float) value.left, (double) (float) value.right };
}
#endif
} // namespace lorvel::pair
