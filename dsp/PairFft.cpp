#include "dsp/PairFft.h"

namespace lorvel
{
// RealFft's translation unit switches FFTW's planner lock on and hands it the wisdom for these plans
// when the plug-in is loaded; both classes live in the same library.
PairFft::PairFft (int order)
    : frameData (fftwf_alloc_complex ((size_t) 1 << order)),
      spectrumData (fftwf_alloc_complex ((size_t) 1 << order))
{
    const auto size = 1 << order;
    forwardPlan = fftwf_plan_dft_1d (size, frameData, spectrumData, FFTW_FORWARD, FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_1d (size, spectrumData, frameData, FFTW_BACKWARD, FFTW_ESTIMATE);
}

PairFft::~PairFft()
{
    fftwf_destroy_plan (forwardPlan);
    fftwf_destroy_plan (inversePlan);
    fftwf_free (frameData);
    fftwf_free (spectrumData);
}

void PairFft::forward() const noexcept { fftwf_execute (forwardPlan); }

void PairFft::inverse() const noexcept { fftwf_execute (inversePlan); }
} // namespace lorvel
