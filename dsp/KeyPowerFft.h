#pragma once

#include <fftw3.h>

#include <vector>

namespace lorvel
{
/** The power spectrum of one real frame of 2^order samples, through a complex transform of half that
    length: the even samples go into the real parts and the odd ones into the imaginary parts, and one
    pass of twiddles separates the two halves' spectra again. FFTW's own real transform of this length
    costs about twice as much here.

    Construction and destruction plan, so they belong to the message thread; `forwardPower` is
    real-time safe (an out-of-place plan on fixed buffers). */
class KeyPowerFft
{
public:
    explicit KeyPowerFft (int order);
    ~KeyPowerFft();

    /** The frame's 2^order samples: written by the caller before `forwardPower`. */
    float* input() noexcept { return reinterpret_cast<float*> (packed); }

    /** |X[k]|^2 for k = 0 .. 2^(order - 1), unscaled, as FFTW's real transform would give them. */
    void forwardPower (float* power) noexcept;

private:
    int half; // complex points
    fftwf_complex* packed;
    fftwf_complex* spectrum;
    fftwf_plan plan;
    std::vector<float> twiddleCos, twiddleSin; // cos and sin of 2 pi k / 2^order, k = 0 .. half - 1

    KeyPowerFft (const KeyPowerFft&) = delete;
    KeyPowerFft& operator= (const KeyPowerFft&) = delete;
};
} // namespace lorvel
