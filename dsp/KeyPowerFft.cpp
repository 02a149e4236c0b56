#include "dsp/KeyPowerFft.h"

#include "family/WideVectors.h"

#include <cmath>

namespace lorvel
{
// RealFft's translation unit switches FFTW's planner lock on when the plug-in is loaded; all the
// transform classes live in the same library.
KeyPowerFft::KeyPowerFft (int order)
    : half (1 << (order - 1)),
      packed (fftwf_alloc_complex ((size_t) half)),
      spectrum (fftwf_alloc_complex ((size_t) half)),
      twiddleCos ((size_t) half),
      twiddleSin ((size_t) half),
      zRe ((size_t) half),
      zIm ((size_t) half)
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

void KeyPowerFft::forwardPower (float* power) noexcept
{
    fftwf_execute (plan);

    // With Z the transform of z[n] = x[2n] + i x[2n + 1] and M = half:
    //   E[k] = (Z[k] + conj Z[M - k]) / 2 (the even samples' spectrum),
    //   O[k] = (Z[k] - conj Z[M - k]) / 2i (the odd samples'),
    //   X[k] = E[k] + e^(-i pi k / M) O[k].
    const auto* z = reinterpret_cast<const float*> (spectrum);
    power[0] = (z[0] + z[1]) * (z[0] + z[1]);
    power[half] = (z[0] - z[1]) * (z[0] - z[1]);

    // The spectrum is split into real and imaginary columns first, so that the pass over the bins
    // reads Z[M - k] backwards through plain arrays, which vectorises.
    auto* __restrict re = zRe.data();
    auto* __restrict im = zIm.data();
    auto* __restrict out = power;
    const auto* __restrict c = twiddleCos.data();
    const auto* __restrict s = twiddleSin.data();
    family::wide::run ([&]
    {
        for (int k = 0; k < half; ++k)
        {
            re[k] = z[2 * k];
            im[k] = z[2 * k + 1];
        }

        for (int k = 1; k < half; ++k)
        {
            const auto br = re[half - k], bi = -im[half - k];
            const auto evenRe = 0.5f * (re[k] + br), evenIm = 0.5f * (im[k] + bi);
            const auto oddRe = 0.5f * (im[k] - bi), oddIm = -0.5f * (re[k] - br);
            const auto xRe = evenRe + c[k] * oddRe + s[k] * oddIm;
            const auto xIm = evenIm + c[k] * oddIm - s[k] * oddRe;
            out[k] = xRe * xRe + xIm * xIm;
        }
    });
}
} // namespace lorvel
