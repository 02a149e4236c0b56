#include "dsp/RealFft.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace lorvel
{
namespace
{
// FFTW's planner is not thread-safe; its execute functions are.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

RealFft::RealFft (int order)
    : size (1 << order),
      samples (fftwf_alloc_real ((size_t) size)),
      bins (fftwf_alloc_complex ((size_t) (size / 2 + 1)))
{
    const std::lock_guard<std::mutex> lock (plannerLock());
    forwardPlan = fftwf_plan_dft_r2c_1d (size, samples, bins, FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_c2r_1d (size, bins, samples, FFTW_ESTIMATE);
}

RealFft::~RealFft()
{
    {
        const std::lock_guard<std::mutex> lock (plannerLock());
        fftwf_destroy_plan (forwardPlan);
        fftwf_destroy_plan (inversePlan);
    }
    fftwf_free (samples);
    fftwf_free (bins);
}

void RealFft::performRealOnlyForwardTransform (float* data) const noexcept
{
    std::copy (data, data + size, samples);
    fftwf_execute (forwardPlan);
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
