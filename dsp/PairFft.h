#pragma once

#include <fftw3.h>

namespace lorvel
{
/** Two real frames of 2^order samples through one complex transform of the same length: frame a in
    the real parts, frame b in the imaginary parts. For real frames this costs about half of two real
    transforms, and a gain that is the same at bin k and bin N - k (as any real per-bin gain on both
    frames is) acts on the packed spectrum exactly as it would on each frame's own.

    Both buffers are interleaved (re, im) pairs of N values and belong to this object. Construction
    and destruction plan, so they belong to the message thread; the transforms are real-time safe
    (out-of-place plans on fixed buffers, which allocate nothing when run). */
class PairFft
{
public:
    explicit PairFft (int order);
    ~PairFft();

    /** The frames: written by the caller before `forward`, read after `inverse`. */
    float* frames() noexcept { return reinterpret_cast<float*> (frameData); }

    /** The packed spectrum, bins 0 .. N - 1: written by `forward`, read by `inverse`. */
    float* spectrum() noexcept { return reinterpret_cast<float*> (spectrumData); }

    void forward() const noexcept;

    /** Not scaled: the frames come back multiplied by N. */
    void inverse() const noexcept;

private:
    fftwf_complex* frameData;
    fftwf_complex* spectrumData;
    fftwf_plan forwardPlan;
    fftwf_plan inversePlan;

    PairFft (const PairFft&) = delete;
    PairFft& operator= (const PairFft&) = delete;
};
} // namespace lorvel
