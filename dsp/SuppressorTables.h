#pragma once

#include "dsp/BinMeans.h"
#include "dsp/Sensitivity.h"
#include "dsp/SuppressorSettings.h"
#include "dsp/SuppressorShaping.h"
#include "dsp/WindowColumns.h"

#include <array>
#include <cmath>

namespace lorvel
{
/** Everything the suppressor's detection needs per bin that depends only on the settings and the
    sample rate: built once per change instead of every frame. Bin 0 (DC) is never shaped. */
template <int NumBins>
struct SuppressorTables
{
    static constexpr int lastBin = NumBins - 1;

    /** Own-signal mode smooths the level over 11 bins only for widths of 0.12 octave and more. */
    static constexpr float triangularLevelMinWidthOct = 0.12f;

    bool triangularLevel = true;
    alignas (32) BinArray<float, NumBins> shape {};       // band edge · gate
    alignas (32) BinArray<float, NumBins> thresholdDb {}; // own-signal threshold after the sensitivity shift

    // Own-signal mode: the bump, its wide surroundings and either side of it alone.
    WindowColumns<NumBins> bump;
    SurroundingsColumns<NumBins> surroundings;

    // Key mode: the sidechain region compared with its loudest.
    WindowColumns<NumBins> keyRegion;

    // Both modes: smoothing of the targets across frequency.
    WindowColumns<NumBins> smoothing;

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
            bump.set (k, BinWindow::around (k, std::max (bumpRatio * k, minSpread), lastBin));
            smoothing.set (k, BinWindow::around (k, smoothingRatio * k, lastBin));

            const auto whole = BinWindow::around (k, outerHalfWidth, lastBin);
            const auto innerLo = std::max (floorToInt (k - innerHalfWidth), 0);
            const auto innerHi = std::min (ceilToInt (k + innerHalfWidth), lastBin);
            const auto sidesFit = innerLo >= floorToInt (k - outerHalfWidth) && innerHi <= ceilToInt (k + outerHalfWidth);
            const auto lower = sidesFit ? BinWindow::between (whole.first, innerLo) : whole;
            const auto upper = sidesFit ? BinWindow::between (innerHi, whole.last) : whole;
            surroundings.whole.set (k, whole);
            surroundings.lowerEnd[(size_t) k] = lower.last + 1;
            surroundings.upperFirst[(size_t) k] = upper.first;
            surroundings.lowerScale[(size_t) k] = lower.scale;
            surroundings.upperScale[(size_t) k] = upper.scale;
        }
        surroundings.findFixedSides();
        bump.chunk();
        smoothing.chunk();
        surroundings.whole.chunk();
    }

    void buildKeyWindows (double widthOct) noexcept
    {
        const auto regionRatio = halfWidthRatio (std::max (widthOct, 0.01));
        const auto smoothingRatio = halfWidthRatio (std::max (widthOct / 2.0, 0.01));

        for (int k = 0; k < NumBins; ++k)
        {
            keyRegion.set (k, BinWindow::around (k, std::max (regionRatio * k, 1.0), lastBin));
            smoothing.set (k, BinWindow::around (k, std::max (smoothingRatio * k, 1.0), lastBin));
        }
        keyRegion.chunk();
        smoothing.chunk();
    }
};
} // namespace lorvel
