/*
 * Supplies the signals, settings and measurements that the suppressor tests share. Signals are
 * sample vectors, one per channel, and noise comes from a seed so that runs repeat. A suppressor
 * is prepared and given its settings in one step, driven over whole signals in blocks, and then
 * read out bin by bin to find the deepest cut in a frequency range. One common sample rate ties
 * signal frequencies to bins unless a caller passes another.
 */
#pragma once

#include "dsp/BasicSuppressor.h"
#include "tests/dsp/SignalHelpers.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace suppressortest
{
using Suppressor = lorvel::BasicSuppressor<12, 16>;
using Channels = std::vector<std::vector<float>>;

constexpr double rate = 48000.0;

/** The parameters' defaults, as the processor hands them over. */
inline lorvel::SuppressorSettings parameterDefaults()
{
    lorvel::SuppressorSettings s;
    s.active = true;
    s.depth = 0.3f;
    s.threshDb = 6.0f;
    s.widthOct = 0.3f;
    s.attackMs = 8.0f;
    s.releaseMs = 120.0f;
    return s;
}

/** Uniform white noise with the given RMS level, from a fixed seed. */
inline std::vector<float> noise (int numSamples, float rms, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<float> result ((size_t) numSamples);
    // Uniform values between -A and A have an RMS of A / sqrt(3), so an RMS of 0.05 takes a peak
    // of about 0.087.
    const auto amplitude = rms * std::sqrt (3.0f);
    for (auto& x : result)
        x = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return result;
}

/** White noise through a peaking filter (the cookbook's): a resonance `peakDb` above flat surroundings. */
inline std::vector<float> resonantNoise (int numSamples, float rms, juce::int64 seed, double centreHz, double peakDb, double q)
{
    auto signal = noise (numSamples, rms, seed);
    // Dividing by 40 gives the square root of the peak gain. It multiplies alpha in the numerator
    // and divides it in the denominator, so the gain at the centre is a * a: for 12 dB, a is about
    // 2 and the gain about 4.
    const auto a = std::pow (10.0, peakDb / 40.0);
    const auto w0 = juce::MathConstants<double>::twoPi * centreHz / rate;
    const auto alpha = std::sin (w0) / (2.0 * q);
    const auto a0 = 1.0 + alpha / a;
    const auto b0 = (1.0 + alpha * a) / a0, b1 = -2.0 * std::cos (w0) / a0, b2 = (1.0 - alpha * a) / a0;
    const auto a1 = b1, a2 = (1.0 - alpha / a) / a0;
    double s1 = 0.0, s2 = 0.0;
    for (auto& x : signal)
    {
        const auto y = b0 * x + s1;
        // s1 takes the old s2, and both take the input x, so s2 and then x may be overwritten just
        // after their last use.
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        x = (float) y;
    }
    return signal;
}

inline void addSine (std::vector<float>& signal, double freqHz, float amplitude, double sampleRate = rate)
{
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] += amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * freqHz * (double) i / sampleRate);
}

inline int binOf (double freqHz, double sampleRate = rate)
{
    // Rounds to the nearest bin without clamping; `deepestCutDb` keeps the result within the
    // spectrum itself.
    return (int) std::lround (freqHz * Suppressor::frameSize / sampleRate);
}

/** Runs `processor.process` over whole signals in blocks, in place, calling `afterBlock` (with the index
    of the block's last sample) after each block. */
template <typename Processor>
void runInBlocks (Processor& processor, Channels& main, const Channels& sidechain, int blockSize,
                  const std::function<void (size_t)>& afterBlock = {})
{
    // Needs at least one main channel, whose length governs the run; the other main and sidechain
    // channels must be at least as long.
    const auto length = main.front().size();
    std::vector<float*> mainPointers (main.size());
    std::vector<const float*> sidechainPointers (sidechain.size());
    for (size_t start = 0; start < length; start += (size_t) blockSize)
    {
        const auto n = (int) std::min ((size_t) blockSize, length - start);
        for (size_t c = 0; c < main.size(); ++c)
            mainPointers[c] = main[c].data() + start;
        for (size_t c = 0; c < sidechain.size(); ++c)
            sidechainPointers[c] = sidechain[c].data() + start;
        processor.process (mainPointers.data(), (int) main.size(), n,
                           sidechain.empty() ? nullptr : sidechainPointers.data(), (int) sidechain.size());
        // For 1000 samples in blocks of 512 the callback gets 511 and then 999. An empty function,
        // the default, is skipped.
        if (afterBlock)
            afterBlock (start + (size_t) n - 1);
    }
}

inline std::unique_ptr<Suppressor> makeSuppressor (const lorvel::SuppressorSettings& settings, double sampleRate = rate)
{
    auto suppressor = std::make_unique<Suppressor>();
    // The sample rate goes in first, so it is known when the settings arrive.
    suppressor->prepare (sampleRate);
    suppressor->setSettings (settings);
    return suppressor;
}

inline std::vector<float> reductions (const Suppressor& suppressor)
{
    std::vector<float> result (Suppressor::numBins);
    for (int k = 0; k < Suppressor::numBins; ++k)
        result[(size_t) k] = suppressor.reductionDbAt (k);
    return result;
}

/** The largest cut (most negative gain) over the bins of [lowHz, highHz]. */
inline float deepestCutDb (const std::vector<float>& gainsDb, double lowHz, double highHz)
{
    // Frequencies past either end fall back to the first or last bin, and `last` is itself
    // included, hence the + 1 below. `lowHz` must not lie above `highHz`, or there would be no bin
    // to return.
    const auto first = std::max (binOf (lowHz), 0);
    const auto last = std::min (binOf (highHz), Suppressor::numBins - 1);
    return *std::min_element (gainsDb.begin() + first, gainsDb.begin() + last + 1);
}
} // namespace suppressortest
