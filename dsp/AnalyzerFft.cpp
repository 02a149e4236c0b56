/*
 * Windows a frame, transforms it in place in a member buffer and turns the bins into dB, so calls
 * on one object must not overlap.
 */
#include "dsp/AnalyzerFft.h"

#include <juce_core/juce_core.h>

#include <cmath>

SpectrumAnalyzer::SpectrumAnalyzer()
    : window ((size_t) frameSize), fftData ((size_t) (frameSize + 2))
{
    for (int i = 0; i < frameSize; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / frameSize));
}

void SpectrumAnalyzer::analyse (const float* frame, std::vector<float>& result)
{
    for (int i = 0; i < frameSize; ++i)
        fftData[(size_t) i] = frame[i] * window[(size_t) i];

    fft.performRealOnlyForwardTransform (fftData.data());

    // The Hann window's coherent gain (0.5) times half the frame size, so a full-scale sine reads 0 dB.
    constexpr float fullScale = 0.5f * frameSize / 2.0f;
    result.resize ((size_t) numBins);
    // Stops before the transform's last bin, number 4096 at half the sample rate.
    for (int k = 0; k < numBins; ++k)
    {
        const auto magnitude = std::hypot (fftData[(size_t) (2 * k)], fftData[(size_t) (2 * k + 1)]) / fullScale;
        // Zero and NaN both fail the comparison and give the floor; 0.1 gives -20 dB.
        result[(size_t) k] = magnitude > 0.0f ? std::max (floorDb, 20.0f * std::log10 (magnitude)) : floorDb;
    }
}
