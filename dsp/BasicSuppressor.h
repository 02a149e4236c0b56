#pragma once

#include "dsp/FastMath.h"
#include "dsp/RealFft.h"
#include "dsp/SuppressorDetector.h"
#include "dsp/SuppressorSettings.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace lorvel
{
/** Spectral resonance suppressor: a short-time Fourier transform of 2^Order samples with a new frame
    every 2^Order / Overlap samples, a gain per bin from the detector, and resynthesis by overlap-add.
    The output is the input delayed by exactly one frame, blended with the processed signal.

    Audio thread only, except `reductionDbAt`, which any thread may read. */
template <int Order, int Overlap>
class BasicSuppressor
{
public:
    static constexpr int frameSize = 1 << Order;
    static constexpr int ringSize = 2 * frameSize;
    static constexpr int numBins = frameSize / 2 + 1;
    static constexpr int hopSize = frameSize / Overlap;
    static constexpr int latencySamples = frameSize;
    static constexpr int maxChannels = 2;

    BasicSuppressor()
    {
        for (size_t i = 0; i < (size_t) frameSize; ++i)
        {
            window[i] = (float) std::sqrt (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / frameSize));
            // The squared window summed over the overlapping frames is Overlap / 2.
            synthesisWindow[i] = window[i] * (2.0f / (float) Overlap);
        }
        prepare (sampleRate);
    }

    /** Sets the sample rate and clears all state; not for the audio thread's processing path. */
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        const auto binHz = sampleRate / frameSize;
        for (size_t k = 0; k < (size_t) numBins; ++k)
            log2BinHz[k] = std::log2 ((double) k * binHz);
        curveStale = windowsStale = true;
        reset();
    }

    /** Clears the delay lines, the spectra and the gains; the next frame runs 4096 samples from now. */
    void reset() noexcept
    {
        keyRing.fill (0.0f);
        for (auto& ring : inRing)
            ring.fill (0.0f);
        for (auto& ring : outAcc)
            ring.fill (0.0f);
        detector.reset();
        gainDb.fill (0.0f);
        for (auto& value : reductionDb)
            value.store (0.0f, std::memory_order_relaxed);
        counter = 0;
    }

    void setSettings (const SuppressorSettings& newSettings) noexcept
    {
        curveStale = curveStale || ! newSettings.sameCurve (settings);
        windowsStale = windowsStale || ! newSettings.sameWindows (settings);
        settings = newSettings;
    }

    /** Processes one or two main channels in place; `sidechain` may be null with no channels. */
    void process (float* const* main, int numChannels, int numSamples,
                  const float* const* sidechain, int numSidechainChannels) noexcept
    {
        channels = std::clamp (numChannels, 0, maxChannels);
        if (sidechain == nullptr)
            numSidechainChannels = 0;

        // Pieces end at frame boundaries and so never straddle the end of a ring.
        for (int done = 0; done < numSamples;)
        {
            const auto writePos = (int) (counter % ringSize);
            const auto length = std::min (numSamples - done, hopSize - (int) (counter % hopSize));

            for (size_t c = 0; c < (size_t) channels; ++c)
                std::copy (main[c] + done, main[c] + done + length, inRing[c].data() + writePos);
            writeKey (sidechain, numSidechainChannels, done, writePos, length);

            counter += (std::uint64_t) length;
            if (counter % hopSize == 0 && counter >= (std::uint64_t) frameSize)
                processSlice();

            // The sample pushed one frame ago; the rings are zero there during the first frame.
            const auto readPos = (writePos + frameSize) % ringSize;
            for (size_t c = 0; c < (size_t) channels; ++c)
                writeOutput (main[c] + done, inRing[c].data() + readPos, outAcc[c].data() + readPos, length);

            done += length;
        }
    }

    /** The gain of bin k (at k · sampleRate / frameSize Hz) after the latest frame, in dB. */
    float reductionDbAt (int bin) const noexcept
    {
        return reductionDb[(size_t) bin].load (std::memory_order_relaxed);
    }

private:
    using Spectrum = std::array<float, (size_t) 2 * frameSize>;
    using Ring = std::array<float, (size_t) ringSize>;

    void writeKey (const float* const* sidechain, int numSidechainChannels, int offset, int writePos, int length) noexcept
    {
        auto* key = keyRing.data() + writePos;
        if (numSidechainChannels <= 0)
        {
            std::fill (key, key + length, 0.0f);
            return;
        }

        const auto scale = 1.0f / (float) numSidechainChannels;
        for (int i = 0; i < length; ++i)
        {
            auto sum = 0.0f;
            for (int c = 0; c < numSidechainChannels; ++c)
                sum += sidechain[c][offset + i];
            key[i] = sum * scale;
        }
    }

    void writeOutput (float* out, const float* dry, float* wet, int length) const noexcept
    {
        const auto mix = settings.mix;
        for (int i = 0; i < length; ++i)
        {
            out[i] = settings.delta ? dry[i] - wet[i] : dry[i] + (wet[i] - dry[i]) * mix;
            wet[i] = 0.0f;
        }
    }

    void processSlice() noexcept
    {
        const auto hopSeconds = hopSize / sampleRate;
        if (curveStale)
            detector.setCurve (settings, log2BinHz);
        if (windowsStale)
            detector.setWindows (settings, sampleRate / frameSize);
        curveStale = windowsStale = false;

        const auto frameStart = (int) ((counter - frameSize) % ringSize);
        for (size_t c = 0; c < (size_t) channels; ++c)
            analyse (inRing[c], frameStart, spectra[c]);

        const auto& targets = settings.key ? keyTargets (frameStart, hopSeconds) : ownSignalTargets (hopSeconds);
        applyBallistics (targets, hopSeconds);

        for (size_t k = 0; k < (size_t) numBins; ++k)
            linearGain[k] = fastmath::dbToGain (gainDb[k]);

        for (size_t c = 0; c < (size_t) channels; ++c)
            resynthesise (spectra[c], frameStart, outAcc[c]);

        for (size_t k = 0; k < (size_t) numBins; ++k)
            reductionDb[k].store (gainDb[k], std::memory_order_relaxed);
    }

    const BinArray<float, numBins>& ownSignalTargets (double hopSeconds) noexcept
    {
        // With no channels the frame counts as silence.
        const auto perChannel = channels > 0 ? 1.0f / (float) channels : 0.0f;
        for (size_t k = 0; k < (size_t) numBins; ++k)
        {
            auto sum = 0.0f;
            for (size_t c = 0; c < (size_t) channels; ++c)
                sum += binPower (spectra[c], k);
            framePower[k] = sum * perChannel;
        }
        return detector.ownSignalTargets (framePower.data(), settings, hopSeconds);
    }

    const BinArray<float, numBins>& keyTargets (int frameStart, double hopSeconds) noexcept
    {
        analyse (keyRing, frameStart, keySpectrum);
        for (size_t k = 0; k < (size_t) numBins; ++k)
            framePower[k] = binPower (keySpectrum, k);
        return detector.keyTargets (framePower.data(), settings, hopSeconds);
    }

    static float binPower (const Spectrum& spectrum, size_t bin) noexcept
    {
        const auto re = spectrum[2 * bin];
        const auto im = spectrum[2 * bin + 1];
        return re * re + im * im;
    }

    /** Windows the latest frame of a ring, oldest sample first, and transforms it in place. Only the
        first half of `spectrum` is input; the transform ignores the rest. */
    void analyse (const Ring& ring, int frameStart, Spectrum& spectrum) const noexcept
    {
        const auto firstPart = std::min (frameSize, ringSize - frameStart);
        for (int i = 0; i < firstPart; ++i)
            spectrum[(size_t) i] = ring[(size_t) (frameStart + i)] * window[(size_t) i];
        for (int i = firstPart; i < frameSize; ++i)
            spectrum[(size_t) i] = ring[(size_t) (i - firstPart)] * window[(size_t) i];

        fft.performRealOnlyForwardTransform (spectrum.data());
    }

    void applyBallistics (const BinArray<float, numBins>& targets, double hopSeconds) noexcept
    {
        const auto attackMoves = (float) (1.0 - std::exp (-hopSeconds / (std::max (settings.attackMs, 0.5f) * 0.001)));
        const auto releaseMoves = (float) (1.0 - std::exp (-hopSeconds / (std::max (settings.releaseMs, 5.0f) * 0.001)));
        for (size_t k = 0; k < (size_t) numBins; ++k)
        {
            const auto moves = targets[k] < gainDb[k] ? attackMoves : releaseMoves;
            gainDb[k] += moves * (targets[k] - gainDb[k]);
        }
    }

    void resynthesise (Spectrum& spectrum, int frameStart, Ring& accumulator) const noexcept
    {
        for (size_t k = 0; k < (size_t) numBins; ++k)
        {
            spectrum[2 * k] *= linearGain[k];
            spectrum[2 * k + 1] *= linearGain[k];
        }
        fft.performRealOnlyInverseTransform (spectrum.data());

        const auto firstPart = std::min (frameSize, ringSize - frameStart);
        for (int i = 0; i < firstPart; ++i)
            accumulator[(size_t) (frameStart + i)] += spectrum[(size_t) i] * synthesisWindow[(size_t) i];
        for (int i = firstPart; i < frameSize; ++i)
            accumulator[(size_t) (i - firstPart)] += spectrum[(size_t) i] * synthesisWindow[(size_t) i];
    }

    Ring keyRing {};
    double sampleRate = 48000.0;
    SuppressorSettings settings;
    RealFft fft { Order };
    std::array<float, (size_t) frameSize> window {};
    std::array<Ring, maxChannels> inRing {};
    std::array<Ring, maxChannels> outAcc {};
    SuppressorDetector<numBins> detector;
    BinArray<float, numBins> gainDb {};
    BinArray<std::atomic<float>, numBins> reductionDb {};
    std::uint64_t counter = 0;
    int channels = 1;

    std::array<float, (size_t) frameSize> synthesisWindow {}; // window · 2 / Overlap: exact reconstruction at 0 dB
    BinArray<double, numBins> log2BinHz {};
    bool curveStale = true;
    bool windowsStale = true;

    // Work buffers of one frame, kept here rather than on the audio thread's stack.
    std::array<Spectrum, maxChannels> spectra {};
    Spectrum keySpectrum {};
    BinArray<float, numBins> framePower {};
    BinArray<float, numBins> linearGain {};
};
} // namespace lorvel
