#pragma once

#include "dsp/FastMath.h"
#include "dsp/KeyPowerFft.h"
#include "dsp/PairFft.h"
#include "dsp/SuppressorDetector.h"
#include "dsp/SuppressorSettings.h"
#include "family/WideVectors.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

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
            // The squared window summed over the overlapping frames is Overlap / 2; the inverse transform
            // is not scaled. Both factors are powers of two, so folding them in here rounds nowhere.
            synthesisWindow[i] = window[i] * (2.0f / (float) Overlap / (float) frameSize);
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
        detector.prepare (log2BinHz);
        curveStale = windowsStale = timingStale = true;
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
        for (auto& pair : reductionDb)
            pair.store (0, std::memory_order_relaxed);
        counter = 0;
    }

    void setSettings (const SuppressorSettings& newSettings) noexcept
    {
        curveStale = curveStale || ! newSettings.sameCurve (settings);
        windowsStale = windowsStale || ! newSettings.sameWindows (settings);
        timingStale = timingStale || ! newSettings.sameTiming (settings);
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
        auto anyFrame = false;
        for (int done = 0; done < numSamples;)
        {
            const auto writePos = (int) (counter % ringSize);
            const auto length = std::min (numSamples - done, hopSize - (int) (counter % hopSize));

            for (size_t c = 0; c < (size_t) channels; ++c)
                std::copy (main[c] + done, main[c] + done + length, inRing[c].data() + writePos);
            family::wide::run ([&] { writeKey (sidechain, numSidechainChannels, done, writePos, length); });

            counter += (std::uint64_t) length;
            if (counter % hopSize == 0 && counter >= (std::uint64_t) frameSize)
            {
                processSlice();
                anyFrame = true;
            }

            // The sample pushed one frame ago; the rings are zero there during the first frame.
            const auto readPos = (writePos + frameSize) % ringSize;
            family::wide::run ([&]
            {
                for (size_t c = 0; c < (size_t) channels; ++c)
                    writeOutput (main[c] + done, inRing[c].data() + readPos, outAcc[c].data() + readPos, length);
            });

            done += length;
        }

        // Once per call rather than per frame: a reader sees the latest frame all the same, for a
        // fraction of the stores when a block holds several frames.
        if (anyFrame)
            publishGains();
    }

    /** The gain of bin k (at k · sampleRate / frameSize Hz) after the latest frame of the latest
        `process` call, in dB. */
    float reductionDbAt (int bin) const noexcept
    {
        const auto pair = reductionDb[(size_t) bin / 2].load (std::memory_order_relaxed);
        float both[2];
        std::memcpy (both, &pair, sizeof (both));
        return both[bin % 2];
    }

private:
    using Ring = std::array<float, (size_t) ringSize>;

    void writeKey (const float* const* sidechain, int numSidechainChannels, int offset, int writePos, int length) noexcept
    {
        auto* key = keyRing.data() + writePos;
        if (numSidechainChannels <= 0)
        {
            std::fill (key, key + length, 0.0f);
            return;
        }

        // Channel by channel, so that each pass runs over whole vectors; the sums are the same.
        std::fill (key, key + length, 0.0f);
        for (int c = 0; c < numSidechainChannels; ++c)
            for (int i = 0; i < length; ++i)
                key[i] += sidechain[c][offset + i];
        const auto scale = 1.0f / (float) numSidechainChannels;
        for (int i = 0; i < length; ++i)
            key[i] *= scale;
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
        if (curveStale)
            detector.setCurve (settings, log2BinHz);
        if (windowsStale)
            detector.setWindows (settings, sampleRate / frameSize);
        if (timingStale)
            setTiming();
        curveStale = windowsStale = timingStale = false;

        family::wide::run ([this] { analyseAndResynthesise(); });
    }

    void publishGains() noexcept
    {
        const auto numWholePairs = (size_t) numBins / 2;
        // Atomic stores stay one word each; unrolled, the loop spends its instructions on them.
#pragma GCC unroll 8
        for (size_t i = 0; i < numWholePairs; ++i)
            reductionDb[i].store (pairAt (gainDb.data() + 2 * i), std::memory_order_relaxed);
        if constexpr (numBins % 2 != 0)
        {
            const float last[2] { gainDb[(size_t) numBins - 1], 0.0f };
            reductionDb[numWholePairs].store (pairAt (last), std::memory_order_relaxed);
        }
    }

    /** Two floats as one word, laid out as in memory. */
    static std::uint64_t pairAt (const float* values) noexcept
    {
        std::uint64_t pair;
        std::memcpy (&pair, values, sizeof (pair));
        return pair;
    }

    void analyseAndResynthesise() noexcept
    {
        const auto frameStart = (int) ((counter - frameSize) % ringSize);
        writeFrames (frameStart);
        pairFft.forward();

        const auto& targets = settings.key ? keyTargets (frameStart) : ownSignalTargets();
        applyBallistics (targets);
        resynthesise (frameStart);
    }

    /** Windows the latest frame of each main channel, oldest sample first, into the paired transform's
        input: channel 0 in the real parts, channel 1 (or silence) in the imaginary parts. */
    void writeFrames (int frameStart) noexcept
    {
        const auto firstPart = std::min (frameSize, ringSize - frameStart);
        auto* frames = pairFft.frames();
        // A channel the block does not have reads as silence, through a ring of zeros.
        const auto* a = channels >= 1 ? inRing[0].data() : silence.data();
        const auto* b = channels == 2 ? inRing[1].data() : silence.data();
        const auto* w = window.data();
        windowPair (a + frameStart, b + frameStart, w, frames, firstPart);
        windowPair (a, b, w + firstPart, frames + 2 * firstPart, frameSize - firstPart);
    }

    static void windowPair (const float* a, const float* b, const float* w, float* frames, int length) noexcept
    {
        for (int i = 0; i < length; ++i)
        {
            frames[2 * i] = a[i] * w[i];
            frames[2 * i + 1] = b[i] * w[i];
        }
    }

    const BinArray<float, numBins>& ownSignalTargets() noexcept
    {
        // For two real frames packed as z = a + i b: |A[k]|^2 + |B[k]|^2 = (|Z[k]|^2 + |Z[N - k]|^2) / 2.
        const auto* z = pairFft.spectrum();
        for (size_t j = 0; j < (size_t) frameSize; ++j)
            packedPower[j] = z[2 * j] * z[2 * j] + z[2 * j + 1] * z[2 * j + 1];

        // With no channels the frames are silent anyway.
        const auto scale = channels > 0 ? 0.5f / (float) channels : 0.0f;
        framePower[0] = 2.0f * packedPower[0] * scale;
        for (size_t k = 1; k < (size_t) numBins; ++k)
            framePower[k] = (packedPower[k] + packedPower[(size_t) frameSize - k]) * scale;
        return detector.ownSignalTargets (framePower.data(), settings);
    }

    const BinArray<float, numBins>& keyTargets (int frameStart) noexcept
    {
        // The sidechain's latest frame, windowed like the main channels, oldest sample first.
        const auto firstPart = std::min (frameSize, ringSize - frameStart);
        auto* samples = keyFft.input();
        for (int i = 0; i < firstPart; ++i)
            samples[i] = keyRing[(size_t) (frameStart + i)] * window[(size_t) i];
        for (int i = firstPart; i < frameSize; ++i)
            samples[i] = keyRing[(size_t) (i - firstPart)] * window[(size_t) i];
        keyFft.forwardPower (framePower.data());
        return detector.keyTargets (framePower.data(), settings);
    }

    /** The time constants as factors per frame; needed when `sameTiming` fails or the sample rate changes. */
    void setTiming() noexcept
    {
        const auto hopSeconds = hopSize / sampleRate;
        attackMoves = (float) (1.0 - std::exp (-hopSeconds / (std::max (settings.attackMs, 0.5f) * 0.001)));
        releaseMoves = (float) (1.0 - std::exp (-hopSeconds / (std::max (settings.releaseMs, 5.0f) * 0.001)));
        detector.setTiming (settings, hopSeconds);
    }

    void applyBallistics (const BinArray<float, numBins>& targets) noexcept
    {
        for (size_t k = 0; k < (size_t) numBins; ++k)
        {
            const auto moves = targets[k] < gainDb[k] ? attackMoves : releaseMoves;
            gainDb[k] += moves * (targets[k] - gainDb[k]);
            linearGain[k] = fastmath::dbToGain (gainDb[k]);
        }
    }

    void resynthesise (int frameStart) noexcept
    {
        // Bins k and N - k of the packed spectrum share the gain of bin k.
        auto* z = pairFft.spectrum();
        for (size_t k = 0; k < (size_t) numBins; ++k)
        {
            z[2 * k] *= linearGain[k];
            z[2 * k + 1] *= linearGain[k];
        }
        for (size_t j = (size_t) numBins; j < (size_t) frameSize; ++j)
        {
            z[2 * j] *= linearGain[(size_t) frameSize - j];
            z[2 * j + 1] *= linearGain[(size_t) frameSize - j];
        }
        pairFft.inverse();

        const auto firstPart = std::min (frameSize, ringSize - frameStart);
        const auto* frames = pairFft.frames();
        const auto* w = synthesisWindow.data();
        auto* a = outAcc[0].data();
        auto* b = outAcc[1].data();
        if (channels == 2)
        {
            overlapAddPair (frames, a + frameStart, b + frameStart, w, firstPart);
            overlapAddPair (frames + 2 * firstPart, a, b, w + firstPart, frameSize - firstPart);
        }
        else if (channels == 1)
        {
            overlapAdd (frames, a + frameStart, w, firstPart);
            overlapAdd (frames + 2 * firstPart, a, w + firstPart, frameSize - firstPart);
        }
    }

    static void overlapAddPair (const float* frames, float* a, float* b, const float* w, int length) noexcept
    {
        for (int i = 0; i < length; ++i)
        {
            a[i] += frames[2 * i] * w[i];
            b[i] += frames[2 * i + 1] * w[i];
        }
    }

    /** Only the real parts: the frame of channel 0. */
    static void overlapAdd (const float* frames, float* a, const float* w, int length) noexcept
    {
        for (int i = 0; i < length; ++i)
            a[i] += frames[2 * i] * w[i];
    }

    alignas (64) Ring keyRing {};
    double sampleRate = 48000.0;
    SuppressorSettings settings;
    PairFft pairFft { Order }; // both main channels at once
    KeyPowerFft keyFft { Order };
    alignas (64) std::array<float, (size_t) frameSize> window {};
    alignas (64) std::array<Ring, maxChannels> inRing {};
    alignas (64) std::array<Ring, maxChannels> outAcc {};
    SuppressorDetector<numBins> detector;
    // gainDb after the latest frame, two bins to a word: half as many stores as one atomic per bin,
    // and every value is still read whole. Placed before gainDb: right after it, each store of the
    // copy sat a multiple of 4096 bytes from the next load and held it up.
    std::array<std::atomic<std::uint64_t>, (size_t) (numBins + 1) / 2> reductionDb {};
    alignas (64) BinArray<float, numBins> gainDb {};
    std::uint64_t counter = 0;
    int channels = 1;

    // window · 2 / Overlap: exact reconstruction at 0 dB; also undoes the unscaled inverse transform.
    alignas (64) std::array<float, (size_t) frameSize> synthesisWindow {};
    alignas (64) Ring silence {}; // read in place of a channel the block does not have, at the rings' positions
    BinArray<double, numBins> log2BinHz {};
    bool curveStale = true;
    bool windowsStale = true;
    bool timingStale = true;
    float attackMoves = 0.0f;  // share of the way to a deeper target the gain moves per frame
    float releaseMoves = 0.0f; // the same towards a shallower one

    // Work buffers of one frame, kept here rather than on the audio thread's stack.
    alignas (64) BinArray<float, numBins> framePower {};
    alignas (64) std::array<float, (size_t) frameSize> packedPower {}; // |Z[j]|^2 of the packed spectrum
    alignas (64) BinArray<float, numBins> linearGain {};
};
} // namespace lorvel
