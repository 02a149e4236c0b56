#include "dsp/KeyPowerFft.h"

#include "family/WideVectors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace lorvel
{
// RealFft's translation unit switches FFTW's planner lock on when the plug-in is loaded; all the
// transform classes live in the same library.
KeyPowerFft::KeyPowerFft (int order)
    : half (1 << (order - 1)),
      packed (fftwf_alloc_complex ((size_t) half)),
      spectrum (fftwf_alloc_complex ((size_t) half)),
      twiddleCos ((size_t) half),
      twiddleSin ((size_t) half)
{
    plan = fftwf_plan_dft_1d (half, packed, spectrum, FFTW_FORWARD, FFTW_ESTIMATE);
    const auto step = 3.141592653589793 / half;
    for (size_t k = 0; k < (size_t) half; ++k)
    {
        twiddleCos[k] = (float) std::cos (step * (double) k);
        twiddleSin[k] = (float) std::sin (step * (double) k);
    }
}

KeyPowerFft::~KeyPowerFft()
{
    fftwf_destroy_plan (plan);
    fftwf_free (packed);
    fftwf_free (spectrum);
}

namespace
{
// With Z the transform of z[n] = x[2n] + i x[2n + 1] and M = half:
//   E[k] = (Z[k] + conj Z[M - k]) / 2 (the even samples' spectrum),
//   O[k] = (Z[k] - conj Z[M - k]) / 2i (the odd samples'),
//   X[k] = E[k] + e^(-i pi k / M) O[k].
// The formula is a template over the lane type, a plain float or a vector of them, so that every
// vector width rounds alike. Vectors pass by reference only, since the template is compiled for the
// baseline instruction set and inlined into the wider code.
template <typename Floats>
[[gnu::always_inline]] inline void binPower (const Floats& re, const Floats& im, const Floats& mirrorRe, const Floats& mirrorIm,
                                             const Floats& c, const Floats& s, Floats& power) noexcept
{
    const Floats br = mirrorRe, bi = -mirrorIm;
    const Floats evenRe = 0.5f * (re + br), evenIm = 0.5f * (im + bi);
    const Floats oddRe = 0.5f * (im - bi), oddIm = -0.5f * (re - br);
    const Floats xRe = evenRe + c * oddRe + s * oddIm;
    const Floats xIm = evenIm + c * oddIm - s * oddRe;
    power = xRe * xRe + xIm * xIm;
}

/** Bins 1 .. half - 1 from the interleaved spectrum z, one by one: for frames shorter than a vector.
    The compiler does not vectorise this loop (the mirrored bins are read backwards), so longer frames
    take the vector path even on the baseline instruction set, where it runs three times as fast. */
inline void powersOneByOne (const float* z, const float* c, const float* s, int half, float* power) noexcept
{
    for (auto k = 1; k < half; ++k)
        binPower (z[2 * k], z[2 * k + 1], z[2 * (half - k)], z[2 * (half - k) + 1], c[k], s[k], power[k]);
}

typedef float Floats4 __attribute__ ((vector_size (16)));
typedef float Floats8 __attribute__ ((vector_size (32)));
typedef float Floats16 __attribute__ ((vector_size (64)));

template <typename Floats>
[[gnu::always_inline]] inline void load (const float* from, Floats& lanes) noexcept
{
    __builtin_memcpy (&lanes, from, sizeof (Floats));
}

/** Where the real part of lane j lies in two vectors that hold n complex numbers in memory order
    (indices over both, as the shuffles count them): number j's, or number n - 1 - j's backwards. */
constexpr int realPartOf (int j, int n, bool backwards)
{
    return 2 * (backwards ? n - 1 - j : j);
}

/** At 256 bits, where two vectors shuffle within their 128-bit halves only: the parts are taken half
    by half first, two numbers from each vector, and then the 64-bit pairs put in order. */
template <bool backwards>
[[gnu::always_inline]] inline void splitByHalves (const Floats8& early, const Floats8& late, Floats8& re, Floats8& im) noexcept
{
    const auto& a = backwards ? late : early;
    const auto& b = backwards ? early : late;
    constexpr int x = backwards ? 2 : 0, y = 2 - x;
    const Floats8 reHalves = __builtin_shufflevector (a, b, x, y, 8 + x, 8 + y, 4 + x, 4 + y, 12 + x, 12 + y);
    const Floats8 imHalves = __builtin_shufflevector (a, b, 1 + x, 1 + y, 9 + x, 9 + y, 5 + x, 5 + y, 13 + x, 13 + y);
    constexpr int p = backwards ? 4 : 0, q = 4 - p;
    re = __builtin_shufflevector (reHalves, reHalves, p, p + 1, q, q + 1, p + 2, p + 3, q + 2, q + 3);
    im = __builtin_shufflevector (imHalves, imHalves, p, p + 1, q, q + 1, p + 2, p + 3, q + 2, q + 3);
}

/** The real and imaginary parts of the n complex numbers in `early` and `late` (n floats each, in
    memory order), in order or backwards. */
template <bool backwards, typename Floats, size_t... Lanes>
[[gnu::always_inline]] inline void split (const Floats& early, const Floats& late, Floats& re, Floats& im, std::index_sequence<Lanes...>) noexcept
{
    constexpr int n = (int) sizeof...(Lanes);
    if constexpr (n == 8)
        splitByHalves<backwards> (early, late, re, im);
    else
    {
        re = __builtin_shufflevector (early, late, realPartOf ((int) Lanes, n, backwards)...);
        im = __builtin_shufflevector (early, late, (realPartOf ((int) Lanes, n, backwards) + 1)...);
    }
}

/** Bins k .. k + n - 1, with Z[k ..] read forwards and Z[.. M - k] backwards. */
template <typename Floats>
[[gnu::always_inline]] inline void vectorPowers (const float* z, const float* c, const float* s, int k, int half, float* power) noexcept
{
    constexpr int n = (int) (sizeof (Floats) / sizeof (float));
    constexpr auto lanes = std::make_index_sequence<(size_t) n>();
    Floats early, late, re, im;
    load (z + 2 * k, early);
    load (z + 2 * k + n, late);
    split<false> (early, late, re, im, lanes);

    Floats mirrorRe, mirrorIm;
    load (z + 2 * (half - k - n + 1), early);
    load (z + 2 * (half - k - n + 1) + n, late);
    split<true> (early, late, mirrorRe, mirrorIm, lanes);

    Floats cs, ss, out;
    load (c + k, cs);
    load (s + k, ss);
    binPower (re, im, mirrorRe, mirrorIm, cs, ss, out);
    __builtin_memcpy (power + k, &out, sizeof (Floats));
}

/** Bins 1 .. half - 1 in one pass over the interleaved spectrum, n at a time. The last vector starts
    at half - n, so that no bins are left over for a slower loop: the ones it shares with the vector
    before come out the same again. */
template <typename Floats>
[[gnu::always_inline]] inline void powers (const float* z, const float* c, const float* s, int half, float* power) noexcept
{
    constexpr int n = (int) (sizeof (Floats) / sizeof (float));
    if (half <= n)
    {
        powersOneByOne (z, c, s, half, power);
        return;
    }
    for (auto k = 1; k < half; k += n)
        vectorPowers<Floats> (z, c, s, std::min (k, half - n), half, power);
}
} // namespace

void KeyPowerFft::forwardPower (float* power) noexcept
{
    fftwf_execute (plan);

    const auto* z = reinterpret_cast<const float*> (spectrum);
    power[0] = (z[0] + z[1]) * (z[0] + z[1]);
    power[half] = (z[0] - z[1]) * (z[0] - z[1]);

    const auto* c = twiddleCos.data();
    const auto* s = twiddleSin.data();
#if defined(__x86_64__) || defined(__i386__)
    switch (family::wide::widest())
    {
        case family::wide::Width::avx512: family::wide::runAvx512 ([&] { powers<Floats16> (z, c, s, half, power); }); return;
        case family::wide::Width::avx2: family::wide::runAvx2 ([&] { powers<Floats8> (z, c, s, half, power); }); return;
        case family::wide::Width::baseline: break;
    }
#endif
    powers<Floats4> (z, c, s, half, power);
}
} // namespace lorvel
