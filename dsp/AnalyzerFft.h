#pragma once

#include "dsp/RealFft.h"

#include <vector>

/** Turns a frame of 8192 mono samples into 4096 levels in dB (Hann window, full-scale sine at 0 dB).
    Message thread only; allocates nothing once `result` has room. */
class SpectrumAnalyzer
{
public:
    static constexpr int fftOrder = 13;
    static constexpr int frameSize = 1 << fftOrder;
    static constexpr int numBins = frameSize / 2;
    static constexpr float floorDb = -120.0f;

    SpectrumAnalyzer();

    void analyse (const float* frame, std::vector<float>& result);

private:
    lorvel::RealFft fft { fftOrder };
    std::vector<float> window;
    std::vector<float> fftData; // the frame in, then numBins + 1 interleaved complex bins
};
