#include "dsp/RealFft.h"

#include <algorithm>
#include <cstring>

namespace lorvel
{
namespace
{
// FFTW's planner is not thread-safe, and the host may run other plug-ins that plan with the same
// shared library, so a lock of our own would serialise only our own plans. FFTW's planner lock
// covers every caller of the library in the process; it is switched on when the plug-in is loaded,
// since switching it on while another thread is planning would itself break that plan.
struct PlannerLock
{
    PlannerLock() { fftwf_make_planner_thread_safe(); }
} const plannerLock;
} // namespace

RealFft::RealFft (int order)
    : size (1 << order),
      samples (fftwf_alloc_real ((size_t) size)),
      bins (fftwf_alloc_complex ((size_t) (size / 2 + 1)))
{
    forwardPlan = fftwf_plan_dft_r2c_1d (size, samples, bins, FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_c2r_1d (size, bins, samples, FFTW_ESTIMATE);
}

RealFft::~RealFft()
{
    fftwf_destroy_plan (forwardPlan);
    fftwf_destroy_plan (inversePlan);
    fftwf_free (samples);
    fftwf_free (bins);
}

void RealFft::performRealOnlyForwardTransform (float* data) const noexcept
{
    std::copy (data, data + size, samples);
    forward();
    std::memcpy (data, bins, sizeof (fftwf_complex) * (size_t) (size / 2 + 1));
}

void RealFft::performRealOnlyInverseTransform (float* data) const noexcept
{
    std::memcpy (bins, data, sizeof (fftwf_complex) * (size_t) (size / 2 + 1));
    fftwf_execute (inversePlan);
    const auto scale = 1.0f / (float) size;
    for (int i = 0; i < size; ++i)
        data[i] = samples[i] * scale;
}
} // namespace lorvel
