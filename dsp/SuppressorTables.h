#pragma once

#include "dsp/BinMeans.h"
#include "dsp/Sensitivity.h"
#include "dsp/SuppressorSettings.h"
#include "dsp/SuppressorShaping.h"

#include <array>
#include <cmath>

namespace lorvel
{
/** A bin's wide surroundings, bins first .. end - 1, and inside them the two sides of its core alone:
    bins first .. lowerEnd - 1 and upperFirst .. end - 1. Where the sides do not fit inside the
    surroundings, both stand for the whole run, so that taking the largest of the three means is a no-op.
    The sides share their outer ends with the whole run, so the three means need four running sums. */
struct SurroundingsWindow
{
    int first = 0;
    int end = 1;
    int lowerEnd = 1;
    int upperFirst = 0;
    double scale = 1.0;
    double lowerScale = 1.0;
    double upperScale = 1.0;
};

/** Everything the suppressor's detection needs per bin that depends only on the settings and the
    sample rate: built once per change instead of every frame. Bin 0 (DC) is never shaped. */
template <int NumBins>
struct SuppressorTables
{
    static constexpr int lastBin = NumBins - 1;

    /** Own-signal mode smooths the level over 11 bins only for widths of 0.12 octave and more. */
    static constexpr float triangularLevelMinWidthOct = 0.12f;

    bool triangularLevel = true;
    BinArray<float, NumBins> shape {};      // band edge · gate
    BinArray<float, NumBins> thresholdDb {}; // own-signal threshold after the sensitivity shift

    // Own-signal mode: the bump, its wide surroundings and either side of it alone.
    BinArray<BinWindow, NumBins> bump {};
    BinArray<SurroundingsWindow, NumBins> surroundings {};

    // Key mode: the sidechain region compared with its loudest.
    BinArray<BinWindow, NumBins> keyRegion {};

    // Both modes: smoothing of the targets across frequency.
    BinArray<BinWindow, NumBins> smoothing {};

    /** Where each bin sits on the sensitivity curve: depends on the sample rate only. */
    void prepare (const BinArray<double, NumBins>& log2BinHz) noexcept
    {
        for (size_t k = 0; k < (size_t) NumBins; ++k)
            sensitivityAt[k] = sensitivityPositionAtLog2Hz (log2BinHz[k]);
    }

    void buildCurve (const SuppressorSettings& settings, const BinArray<double, NumBins>& log2BinHz) noexcept
    {
        const auto log2LowHz = std::log2 ((double) settings.lowHz);
        const auto log2HighHz = std::log2 ((double) settings.highHz);
        shape[0] = 0.0f;
        thresholdDb[0] = settings.threshDb;
        for (int k = 1; k < NumBins; ++k)
        {
            const auto log2Hz = log2BinHz[(size_t) k];
            const auto sensitivity = sensitivityDbAt (sensitivityAt[(size_t) k], settings.sensitivityDb);
            shape[(size_t) k] = suppressorBandEdge (log2Hz, log2LowHz, log2HighHz) * suppressorGate (sensitivity);
            thresholdDb[(size_t) k] = settings.threshDb - suppressorThresholdShiftDb (sensitivity);
        }
    }

    void buildWindows (const SuppressorSettings& settings, double binHz) noexcept
    {
        if (settings.key)
            buildKeyWindows (settings.widthOct);
        else
            buildOwnWindows (settings.widthOct, binHz);
    }

private:
    BinArray<SensitivityPosition, NumBins> sensitivityAt {};

    /** Relative half-width of a window `octaves` wide: k · ratio bins on either side of bin k. */
    static double halfWidthRatio (double octaves) noexcept
    {
        return std::exp2 (octaves / 2.0) - 1.0;
    }

    void buildOwnWindows (double widthOct, double binHz) noexcept
    {
        triangularLevel = widthOct >= triangularLevelMinWidthOct;

        constexpr double maxSpreadHz = 130.0;
        const auto minSpread = maxSpreadHz * std::clamp ((widthOct - 0.03) / 0.27, 0.0, 1.0) / binHz;
        const auto bumpRatio = halfWidthRatio (std::max (widthOct, 0.01));
        const auto outerRatio = halfWidthRatio (std::max (3.0 * widthOct, 1.0));
        const auto outerMin = std::max (3.0 * minSpread, 2.0);
        const auto innerHalfWidth = std::max (minSpread, 1.0);
        const auto smoothingRatio = halfWidthRatio (std::max (widthOct / 2.0, 0.02));

        for (int k = 0; k < NumBins; ++k)
        {
            const auto outerHalfWidth = std::max (outerRatio * k, outerMin);
            bump[(size_t) k] = BinWindow::around (k, std::max (bumpRatio * k, minSpread), lastBin);
            smoothing[(size_t) k] = BinWindow::around (k, smoothingRatio * k, lastBin);

            const auto whole = BinWindow::around (k, outerHalfWidth, lastBin);
            const auto innerLo = std::max (floorToInt (k - innerHalfWidth), 0);
            const auto innerHi = std::min (ceilToInt (k + innerHalfWidth), lastBin);
            const auto sidesFit = innerLo >= floorToInt (k - outerHalfWidth) && innerHi <= ceilToInt (k + outerHalfWidth);
            const auto lower = sidesFit ? BinWindow::between (whole.first, innerLo) : whole;
            const auto upper = sidesFit ? BinWindow::between (innerHi, whole.last) : whole;
            surroundings[(size_t) k] = { whole.first, whole.last + 1, lower.last + 1, upper.first,
                                         whole.scale, lower.scale, upper.scale };
        }
    }

    void buildKeyWindows (double widthOct) noexcept
    {
        const auto regionRatio = halfWidthRatio (std::max (widthOct, 0.01));
        const auto smoothingRatio = halfWidthRatio (std::max (widthOct / 2.0, 0.01));

        for (int k = 0; k < NumBins; ++k)
        {
            keyRegion[(size_t) k] = BinWindow::around (k, std::max (regionRatio * k, 1.0), lastBin);
            smoothing[(size_t) k] = BinWindow::around (k, std::max (smoothingRatio * k, 1.0), lastBin);
        }
    }
};
} // namespace lorvel
