#include "graph/DisplayLines.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace displaylines
{
namespace
{
// A point's span reaches 1 px left and 3 px right of it: 4 px, overlapping its neighbours.
constexpr double spanBefore = 1.0;
constexpr double spanAfter = 3.0;

constexpr float emptySpanDb = -120.0f;
constexpr double tiltDbPerOctave = 4.5;
constexpr double tiltPivotHz = 1000.0;
constexpr double powerFloor = 1.0e-12;
constexpr float spectrumRise = 0.35f;
constexpr float spectrumFall = 0.07f;
constexpr float withoutData = -150.0f; // below this a stored level is the no-data marker
constexpr float reductionAttack = 0.5f;
constexpr float reductionRelease = 0.09f;

/** Convolution with a symmetric kernel, indices clamped at the ends. */
template <size_t N>
void smooth (const std::vector<float>& v, std::vector<float>& out, const std::array<float, N>& kernel, float sum)
{
    const auto n = (int) v.size();
    const auto half = (int) N / 2;
    out.resize (v.size());
    for (int i = 0; i < n; ++i)
    {
        auto acc = 0.0f;
        for (int t = 0; t < (int) N; ++t)
            acc += kernel[(size_t) t] * v[(size_t) juce::jlimit (0, n - 1, i + t - half)];
        out[(size_t) i] = acc / sum;
    }
}

/** Uniform Catmull-Rom through the bins around `position`, indices clamped. */
double catmullRom (const std::vector<float>& v, double position)
{
    const auto last = (int) v.size() - 1;
    // Two bins beyond either end every sample is the end value anyway; limiting first keeps a far
    // position (an empty plot's) within int.
    position = juce::jlimit (-2.0, last + 2.0, position);
    const auto j = (int) std::floor (position);
    const auto t = position - j;
    const auto at = [&] (int k)
    { return (double) v[(size_t) juce::jlimit (0, last, k)]; };
    const auto p0 = at (j - 1), p1 = at (j), p2 = at (j + 1), p3 = at (j + 2);
    return 0.5 * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t * t + (3.0 * p1 - p0 - 3.0 * p2 + p3) * t * t * t);
}

/** The deepest cut across the span: its centre, and when it covers more than a bin, five more samples. */
double deepestSample (const std::vector<float>& gains, double lowBin, double highBin)
{
    auto deepest = catmullRom (gains, (lowBin + highBin) / 2.0);
    const auto d = highBin - lowBin;
    if (d > 1.0)
        for (const auto fraction : { 0.0, 0.25, 0.5, 0.75, 1.0 })
            deepest = std::min (deepest, catmullRom (gains, lowBin + fraction * d));
    return deepest;
}
} // namespace

int pointCount (const PlotAxis& plot) noexcept
{
    return std::max (1, (int) plot.width / 2);
}

void Targets::layOut (const PlotAxis& plot, int points)
{
    if (plot.width == laidOutWidth && lowHz.size() == (size_t) points)
        return;

    laidOutWidth = plot.width;
    lowHz.resize ((size_t) points);
    highHz.resize ((size_t) points);
    tiltDb.resize ((size_t) points);
    for (size_t i = 0; i < (size_t) points; ++i)
    {
        const auto x = PlotAxis::left + pointSpacing * (double) i;
        lowHz[i] = plot.freqAt (x - spanBefore);
        highHz[i] = plot.freqAt (x + spanAfter);
        tiltDb[i] = tiltDbPerOctave * std::log2 ((lowHz[i] + highHz[i]) / 2.0 / tiltPivotHz);
    }
}

void Targets::convertToPowers (const std::vector<float>& levels, int lastBin)
{
    // 10^(L / 10) as one exp per bin.
    constexpr auto powerPerDb = 0.1 * 2.302585092994045684; // ln 10 / 10
    powers.resize ((size_t) lastBin + 1);
    for (size_t k = 0; k <= (size_t) lastBin; ++k)
        powers[k] = std::exp (powerPerDb * levels[k]);
}

double Targets::spanLevel (const std::vector<float>& levels, double lowBin, double highBin) const
{
    const auto n = (int) levels.size();
    if (highBin - lowBin < 1.0)
    {
        const auto r = (lowBin + highBin) / 2.0;
        // Limited before the conversion: an empty plot puts its spans far beyond any int.
        const auto j = (int) juce::jlimit (0.0, (double) (n - 2), r);
        return levels[(size_t) j] + (r - j) * (levels[(size_t) j + 1] - levels[(size_t) j]);
    }

    const auto first = (int) juce::jlimit (0.0, (double) n, lowBin);
    const auto last = (int) std::min (highBin, (double) (n - 1));
    if (first > last)
        return emptySpanDb;
    // Spans only overlap their neighbours, so summing each one costs about two additions per bin,
    // and unlike running sums it loses nothing when a quiet span sits above loud bins.
    auto power = 0.0;
    for (int j = first; j <= last; ++j)
        power += powers[(size_t) j];
    return 10.0 * std::log10 (power / (last - first + 1) + powerFloor);
}

const std::vector<float>& Targets::spectrum (const std::vector<float>& levels, const PlotAxis& plot, double binHz, int points)
{
    if (levels.size() < 2 || points < 1)
    {
        result.assign ((size_t) std::max (points, 0), noData);
        return result;
    }

    layOut (plot, points);
    raw.resize ((size_t) points);
    // Spans rise with the point, so the last one reaches the highest bin any span needs.
    convertToPowers (levels, (int) std::clamp (highHz.back() / binHz, 0.0, (double) levels.size() - 1.0));
    for (size_t i = 0; i < (size_t) points; ++i)
        raw[i] = (float) (spanLevel (levels, lowHz[i] / binHz, highHz[i] / binHz) + tiltDb[i]);
    static constexpr std::array<float, 11> triangle { 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1 };
    smooth (raw, result, triangle, 36.0f);
    return result;
}

bool followSpectrum (std::vector<float>& line, const std::vector<float>& targets)
{
    auto changed = false;
    for (size_t i = 0; i < std::min (line.size(), targets.size()); ++i)
    {
        auto& s = line[i];
        const auto target = targets[i];
        const auto before = s;
        if (s < withoutData)
            s = target;
        else
            s += (target > s ? spectrumRise : spectrumFall) * (target - s);
        changed = changed || s != before;
    }
    return changed;
}

const std::vector<float>& Targets::reduction (const std::vector<float>& gainsDb, const PlotAxis& plot, double binHz, int points)
{
    if (gainsDb.empty())
    {
        result.assign ((size_t) points, 0.0f);
        return result;
    }

    layOut (plot, points);
    raw.resize ((size_t) points);
    for (size_t i = 0; i < (size_t) points; ++i)
        raw[i] = (float) std::min (deepestSample (gainsDb, lowHz[i] / binHz, highHz[i] / binHz), 0.0);
    static constexpr std::array<float, 5> binomial { 1, 4, 6, 4, 1 };
    smooth (raw, once, binomial, 16.0f);
    smooth (once, result, binomial, 16.0f);
    return result;
}

bool followReduction (std::vector<float>& line, const std::vector<float>& targets)
{
    auto changed = false;
    for (size_t i = 0; i < std::min (line.size(), targets.size()); ++i)
    {
        auto& s = line[i];
        const auto target = targets[i];
        const auto before = s;
        s += (target < s ? reductionAttack : reductionRelease) * (target - s);
        changed = changed || s != before;
    }
    return changed;
}
} // namespace displaylines
