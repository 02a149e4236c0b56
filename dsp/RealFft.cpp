#include "dsp/RealFft.h"

#include <algorithm>
#include <cstring>

namespace lorvel
{
namespace
{
// What the plug-in tells FFTW once, when it is loaded.
//
// FFTW's planner is not thread-safe, and the host may run other plug-ins that plan with the same
// shared library, so a lock of our own would serialise only our own plans. FFTW's planner lock
// covers every caller of the library in the process; it is switched on at load, since switching it
// on while another thread is planning would itself break that plan.
//
// The suppressor's transforms (4096-point complex forward and inverse, 2048-point complex forward for
// the key, all out of place) as FFTW's most patient planner chose them for Debian 12's FFTW 3.3.10 on
// an AVX machine: about 30 % faster than what estimating picks, without timing anything at load, so
// every run uses the same plans and renders the same samples. Where the library or the processor
// differs, FFTW declines the wisdom and plans by estimate as before.
constexpr const char* suppressorWisdom =
    "(fftw-3.3.10 fftwf_wisdom #x9e7d4dee #xdb14fed1 #x34bf76a4 #xeb6e8fdf\n"
    "  (fftwf_codelet_t2fv_32_avx 0 #x11048 #x11048 #x0 #xa5af12be #x8ea95383 #xcd10c847 #xe6812dfa)\n"
    "  (fftwf_codelet_t2fv_64_avx 0 #x11048 #x11048 #x0 #x21c528b9 #x63c201bc #xa3c09b11 #xc2b338e6)\n"
    "  (fftwf_codelet_n2fv_64_avx 0 #x11048 #x11048 #x0 #xb8f48902 #x3e3cffd5 #x0902e318 #xff82254a)\n"
    "  (fftwf_codelet_n2bv_64_avx 0 #x11048 #x11048 #x0 #x173bfad6 #xfe0ac75c #x930d4dd6 #x56064877)\n"
    "  (fftwf_codelet_t2bv_64_avx 0 #x11048 #x11048 #x0 #xb9da9e1a #xb5ad84a3 #xd98a6c23 #x906c1255)\n"
    "  (fftwf_codelet_n2fv_64_avx 0 #x11048 #x11048 #x0 #x27df1dad #x2c21af60 #x212f0751 #x93d6078b)\n"
    ")\n";

struct LibrarySetup
{
    LibrarySetup()
    {
        fftwf_make_planner_thread_safe();
        fftwf_import_wisdom_from_string (suppressorWisdom);
    }
} const librarySetup;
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
