#pragma once

#include "graph/PlotAxis.h"

#include <vector>

/** The graph's live lines as pure functions of the raw data: one value per display point (one point
    per 2 px of plot width, point i at x = left + 2 i), first a target from this frame's data, then
    the stored line eased towards it. */
namespace displaylines
{
inline constexpr float pointSpacing = 2.0f;
inline constexpr float noData = -200.0f; // a spectrum line that has not taken a frame yet

/** Number of display points across the plot (at least one). */
int pointCount (const PlotAxis& plot) noexcept;

/** Spectrum levels (dB) per point from analyser levels, bin k at k * binHz: interpolated where a
    point spans less than a bin, power-averaged where it spans several, tilted by 4.5 dB per octave
    about 1 kHz and smoothed across 11 points. */
std::vector<float> spectrumTargets (const std::vector<float>& levels, const PlotAxis& plot, double binHz, int points);

/** Fast rise, slow fall; a line without data takes the targets as they are. */
void followSpectrum (std::vector<float>& line, const std::vector<float>& targets);

/** Suppressor reduction (dB, at most 0) per point from its per-bin gains, bin k at k * binHz: the
    deepest of a few Catmull-Rom samples across the point's span, smoothed twice across 5 points. */
std::vector<float> reductionTargets (const std::vector<float>& gainsDb, const PlotAxis& plot, double binHz, int points);

/** Follows a deeper cut fast and a release slowly. */
void followReduction (std::vector<float>& line, const std::vector<float>& targets);
} // namespace displaylines
