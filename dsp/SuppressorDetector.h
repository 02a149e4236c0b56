#pragma once

#include "dsp/BinMeans.h"
#include "dsp/FastMath.h"
#include "dsp/SuppressorSettings.h"
#include "dsp/SuppressorTables.h"
#include "dsp/WindowKernels.h"
#include "family/WideVectors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace lorvel
{
/** The suppressor's detection: turns a frame's power spectrum into the target gain of every bin in
    dB (0 or negative), smoothed across frequency. Own-signal mode cuts narrow bumps that stand out of
    their surroundings; key mode cuts where the sidechain is loud. */
template <int NumBins>
class SuppressorDetector
{
public:
    static constexpr int lastBin = NumBins - 1;
    static constexpr float maxCutDb = 24.0f;

    void reset() noexcept
    {
        power.fill (initialPower);
        keyPower.fill (initialPower);
    }

    /** Sets up what depends on the bins' frequencies only; before the first `setCurve` and after a
        change of sample rate. */
    void prepare (const BinArray<double, NumBins>& log2BinHz) noexcept
    {
        tables.prepare (log2BinHz);
    }

    /** Rebuilds the per-bin curve; needed when `sameCurve` fails or the sample rate changes. */
    void setCurve (const SuppressorSettings& settings, const BinArray<double, NumBins>& log2BinHz) noexcept
    {
        tables.buildCurve (settings, log2BinHz);
    }

    /** Rebuilds the averaging windows; needed when `sameWindows` fails or the sample rate changes. */
    void setWindows (const SuppressorSettings& settings, double binHz) noexcept
    {
        tables.buildWindows (settings, binHz);
    }

    /** Works out how much of the smoothed spectra each frame keeps; needed when `sameTiming` fails or
        the sample rate changes. */
    void setTiming (const SuppressorSettings& settings, double hopSeconds) noexcept
    {
        constexpr double keySmoothingMs = 40.0;
        ownKeep = keepPerFrame (hopSeconds, std::clamp (0.3 * settings.releaseMs, 6.0, 40.0));
        keyKeep = keepPerFrame (hopSeconds, keySmoothingMs);
    }

    /** `framePower`: the main signal's power per bin, mean over channels. */
    const BinArray<float, NumBins>& ownSignalTargets (const float* framePower, const SuppressorSettings& settings) noexcept
    {
        smoothPower (power, framePower, ownKeep);

        if (tables.triangularLevel)
            triangularLevelDb (power, level);
        else
            for (size_t k = 0; k < (size_t) NumBins; ++k)
                level[k] = levelDb (power[k]);

        prefix.build (level.data());

        const auto bins = tables.surroundings.ownSignalRefs (tables.bump, tables.thresholdDb.data(), tables.shape.data());
        targets[0] = 0.0f;
        kernels::ownSignalTargets (prefix.data(), bins, 2.0f * settings.depth, maxCutDb, 1, NumBins, targets.data());

        return smoothTargets();
    }

    /** `keyFramePower`: the sidechain's power per bin. */
    const BinArray<float, NumBins>& keyTargets (const float* keyFramePower, const SuppressorSettings& settings) noexcept
    {
        // Smoothed and turned into dB in one pass over the bins.
        for (size_t k = 0; k < (size_t) NumBins; ++k)
        {
            keyPower[k] = smoothedPower (keyPower[k], keyFramePower[k], keyKeep);
            level[k] = levelDb (keyPower[k]);
        }

        prefix.build (level.data());

        // The regional key level goes into `targets` first, then becomes the target in place.
        kernels::windowMeans (prefix.data(), tables.keyRegion.refs(), 1, NumBins, targets.data());
        const auto loudestDb = largest (targets.data() + 1, NumBins - 1, -200.0f);

        // Fades the mode out when the sidechain's loudest region is below -15 dB.
        const auto presence = std::clamp ((loudestDb + 15.0f) / 15.0f, 0.0f, 1.0f);
        // How far below the loudest region a frequency still counts as in the way.
        const auto reachDb = 3.0f * settings.threshDb + 12.0f;
        const auto fullCutDb = -maxCutDb * settings.depth * presence;

        targets[0] = 0.0f;
        for (size_t k = 1; k < (size_t) NumBins; ++k)
        {
            // No region is louder than the loudest, so only the lower limit of the clamp to 0..1 can
            // act; written as (x + |x|) / 2, which is exact and leaves the loop free to vectorise.
            const auto x = (targets[k] - loudestDb) / reachDb + 1.0f;
            const auto overlap = 0.5f * (x + std::abs (x));
            targets[k] = fullCutDb * overlap * overlap * tables.shape[k];
        }

        return smoothTargets();
    }

private:
    static constexpr float initialPower = 1.0e-6f;
    static constexpr float powerFloor = 1.0e-12f;
    static constexpr int triangleHalfWidth = 5;
    static constexpr float triangleWeightSum = 36.0f;

    /** The largest of `floor` and values[0 .. count - 1]. The largest value is the same in any order, so
        sixteen running maxima side by side, one 512-bit vector of them, let the loop vectorise. */
    static float largest (const float* values, int count, float floor) noexcept
    {
        using Floats = float __attribute__ ((vector_size (64)));
        constexpr int numRunning = (int) (sizeof (Floats) / sizeof (float));
        auto running = Floats {} + floor;
        auto i = 0;
        for (; i + numRunning <= count; i += numRunning)
        {
            Floats next;
            std::memcpy (&next, values + i, sizeof (next));
            running = running < next ? next : running; // as std::max
        }
        auto best = family::wide::largestLane (running); // no less than floor, where every lane started
        for (; i < count; ++i)
            best = std::max (best, values[i]);
        return best;
    }

    static float keepPerFrame (double hopSeconds, double timeConstantMs) noexcept
    {
        return (float) std::exp (-hopSeconds / (timeConstantMs * 0.001));
    }

    static float smoothedPower (float previous, float framePower, float keep) noexcept
    {
        return keep * previous + (1.0f - keep) * framePower;
    }

    static void smoothPower (BinArray<float, NumBins>& power, const float* framePower, float keep) noexcept
    {
        for (size_t k = 0; k < (size_t) NumBins; ++k)
            power[k] = smoothedPower (power[k], framePower[k], keep);
    }

    static float levelDb (float power) noexcept
    {
        return fastmath::powerToDb (power + powerFloor);
    }

    /** levelDb of the powers weighted 1, 2, ... 6, ... 2, 1 over bins k - 5 .. k + 5 (clamped at the
        ends) and divided by their sum; in the same pass as the sum, while it is in registers. */
    static void triangularLevelDb (const BinArray<float, NumBins>& in, BinArray<float, NumBins>& out) noexcept
    {
        auto weightedLevelDb = [&in] (int k, auto&& binIndex)
        {
            auto sum = 0.0f;
            for (int j = -triangleHalfWidth; j <= triangleHalfWidth; ++j)
                sum += (float) (triangleHalfWidth + 1 - std::abs (j)) * in[(size_t) binIndex (k + j)];
            return levelDb (sum * (1.0f / triangleWeightSum));
        };
        const auto clamped = [] (int bin) { return std::clamp (bin, 0, lastBin); };
        const auto direct = [] (int bin) { return bin; };

        for (int k = 0; k < triangleHalfWidth; ++k)
        {
            out[(size_t) k] = weightedLevelDb (k, clamped);
            out[(size_t) (lastBin - k)] = weightedLevelDb (lastBin - k, clamped);
        }
        for (int k = triangleHalfWidth; k <= lastBin - triangleHalfWidth; ++k)
            out[(size_t) k] = weightedLevelDb (k, direct);
    }

    const BinArray<float, NumBins>& smoothTargets() noexcept
    {
        prefix.build (targets.data());
        kernels::windowMeans (prefix.data(), tables.smoothing.refs(), 0, NumBins, smoothed.data());
        return smoothed;
    }

    SuppressorTables<NumBins> tables;
    float ownKeep = 0.0f;
    float keyKeep = 0.0f;
    alignas (64) BinArray<float, NumBins> power {};
    alignas (64) BinArray<float, NumBins> keyPower {};

    // Work buffers of one frame.
    alignas (64) BinArray<float, NumBins> level {};
    alignas (64) BinArray<float, NumBins> targets {};
    alignas (64) BinArray<float, NumBins> smoothed {};
    PrefixSum<NumBins> prefix;
};
} // namespace lorvel
