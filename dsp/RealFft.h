#pragma once

#include <fftw3.h>

namespace lorvel
{
/** The real-only forward transform and its inverse with 1/N scaling, in place, laid out as
    `juce::dsp::FFT` lays them out. It drives FFTW with out-of-place plans on buffers of its own:
    FFTW's in-place real plans (those behind `juce::dsp::FFT`) allocate scratch memory on every
    call, which the audio thread must not do. Construction and destruction plan, so they belong to
    the message thread; the transforms are real-time safe. */
class RealFft
{
public:
    explicit RealFft (int order);
    ~RealFft();

    /** With N = 2^order: the first N samples in; N / 2 + 1 interleaved complex bins out. */
    void performRealOnlyForwardTransform (float* data) const noexcept;

    /** N / 2 + 1 interleaved complex bins in; N samples out, scaled by 1 / N. */
    void performRealOnlyInverseTransform (float* data) const noexcept;

    /** The forward transform on the object's own buffers, for a caller that writes the N samples
        straight into `input` and reads the N / 2 + 1 interleaved complex bins from `output`. */
    float* input() noexcept { return samples; }
    const float* output() const noexcept { return reinterpret_cast<const float*> (bins); }
    void forward() const noexcept { fftwf_execute (forwardPlan); }

private:
    int size;
    float* samples;
    fftwf_complex* bins;
    fftwf_plan forwardPlan;
    fftwf_plan inversePlan;

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;
};
} // namespace lorvel
