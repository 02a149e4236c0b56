#pragma once

#include "graph/PlotAxis.h"

#include <vector>

/** The graph's live lines from the raw data: one value per display point (one point
    per 2 px of plot width, point i at x = left + 2 i), first a target from this frame's data, then
    the stored line eased towards it. */
namespace displaylines
{
inline constexpr float pointSpacing = 2.0f;
inline constexpr float noData = -200.0f; // a spectrum line that has not taken a frame yet

/** Number of display points across the plot (at least one). */
int pointCount (const PlotAxis& plot) noexcept;

/** Fast rise, slow fall; a line without data takes the targets as they are. Returns whether any
    value of the line changed: a line that has reached its targets stays where it is. */
bool followSpectrum (std::vector<float>& line, const std::vector<float>& targets);

/** Works out each frame's target lines. A point's span and tilt depend only on the plot's width, so
    they are kept until that changes, and the buffers are reused from frame to frame: a returned line
    holds until the next call. */
class Targets
{
public:
    /** Spectrum levels (dB) per point from analyser levels, bin k at k * binHz: interpolated where a
        point spans less than a bin, power-averaged where it spans several, tilted by 4.5 dB per
        octave about 1 kHz and smoothed across 11 points. */
    const std::vector<float>& spectrum (const std::vector<float>& levels, const PlotAxis& plot, double binHz, int points);

    /** Suppressor reduction (dB, at most 0) per point from its per-bin gains, bin k at k * binHz: the
        deepest of a few Catmull-Rom samples across the point's span, smoothed twice across 5 points. */
    const std::vector<float>& reduction (const std::vector<float>& gainsDb, const PlotAxis& plot, double binHz, int points);

private:
    void layOut (const PlotAxis& plot, int points);
    /** Each bin's power once per frame, however many spans share the bin. */
    void convertToPowers (const std::vector<float>& levels, int lastBin);
    double spanLevel (const std::vector<float>& levels, double lowBin, double highBin) const;

    float laidOutWidth = -1.0f;
    std::vector<double> lowHz, highHz, tiltDb; // per point
    std::vector<double> powers;                // per bin, up to the last one a span reaches
    std::vector<float> raw, once, result;
};

/** Follows a deeper cut fast and a release slowly. Returns whether any value of the line changed. */
bool followReduction (std::vector<float>& line, const std::vector<float>& targets);
} // namespace displaylines
