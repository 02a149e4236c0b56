/*
 * Checks the display lines for the spectrum and the gain reduction against a second implementation
 * written in double precision. `lowHz` and `highHz` give the frequency span of a display point,
 * `expectedSpectrum` and `expectedReduction` turn bins into targets over those spans, and the
 * tests compare them with `displaylines::Targets`. Other tests use hand-computed values for the
 * point count, the tilt and the step from a stored line towards its target. The reference assumes
 * the 816 x 434 plot above all, so `plot`, `points` and the constants in `freqAt` have to change
 * together.
 */
#include "graph/DisplayLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
// A 770 px plot at 48 kHz: 385 display points; analyser bins of 48000 / 8192 Hz, suppressor bins of 48000 / 4096 Hz.
const auto plot = PlotAxis::forSize (816, 434, 12.0f);
constexpr int points = 385;
constexpr double spectrumBinHz = 48000.0 / 8192.0;
constexpr double reductionBinHz = 48000.0 / 4096.0;

// Inverse of the logarithmic axis: 770 px from x = 34 cover a factor of 1000 from 20 Hz. At x =
// 419, halfway, this gives 20 * sqrt (1000) = 632.5 Hz.
double freqAt (double x)
{
    return 20.0 * std::pow (1000.0, (x - 34.0) / 770.0);
}
// A point owns a 2 px column starting at 34 + 2i, and its span reaches 1 px further on both sides.
// Spans are thus 4 px wide and neighbours overlap by half.
double lowHz (int i)
{
    return freqAt (34.0 + 2.0 * i - 1.0);
}
double highHz (int i)
{
    return freqAt (34.0 + 2.0 * i + 3.0);
}
// 4.5 dB per octave around 1 kHz, taken at the arithmetic middle of the span: 2 kHz is raised by
// 4.5 dB, 500 Hz lowered by as much.
double tiltDb (int i)
{
    return 4.5 * std::log2 ((lowHz (i) + highHz (i)) / 2.0 / 1000.0);
}

// Repeats the first or last value beyond the ends, so the smoothing kernels keep their full weight
// at the borders. `n` must be at least 1.
int clampIndex (int i, int n)
{
    return std::min (std::max (i, 0), n - 1);
}

/** The spectrum target of every point, written out from the formulas in double precision. */
std::vector<double> expectedSpectrum (const std::vector<float>& levels)
{
    const auto n = (int) levels.size();
    std::vector<double> v (points);
    for (int i = 0; i < points; ++i)
    {
        const auto klo = lowHz (i) / spectrumBinHz, khi = highHz (i) / spectrumBinHz;
        double a;
        if (khi - klo < 1.0)
        {
            const auto r = (klo + khi) / 2.0;
            // Stopping at n - 2 keeps j + 1 inside the vector, which therefore needs at least two
            // levels.
            const auto j = std::min (std::max ((int) r, 0), n - 2);
            a = levels[(size_t) j] + (r - j) * (levels[(size_t) j + 1] - levels[(size_t) j]);
        }
        else
        {
            // Both end bins count in full, however little of them the span covers: a span from
            // 10.4 to 12.7 averages bins 10, 11 and 12. The mean is of power, not of dB.
            const auto j0 = std::max ((int) klo, 0), j1 = std::min ((int) khi, n - 1);
            auto sum = 0.0;
            for (int j = j0; j <= j1; ++j)
                sum += std::pow (10.0, levels[(size_t) j] / 10.0);
            // A span wholly above the last bin has nothing to average and gets -120 dB. The added
            // 1e-12 gives the same floor for zero power and keeps the logarithm finite.
            a = j0 > j1 ? -120.0 : 10.0 * std::log10 (sum / (j1 - j0 + 1) + 1.0e-12);
        }
        v[(size_t) i] = a + tiltDb (i);
    }

    std::vector<double> out (points);
    // A triangle of weights 1 to 6 and back to 1, which add up to 36. It runs after the tilt, so
    // the tilt is smoothed along with the levels.
    for (int i = 0; i < points; ++i)
        for (int t = -5; t <= 5; ++t)
            out[(size_t) i] += (6 - std::abs (t)) * v[(size_t) clampIndex (i + t, points)] / 36.0;
    return out;
}

// Cubic through the four values around `position`: 3.25 reads indices 2 to 5 with t = 0.25. At a
// whole number t is 0 and the stored value comes back exactly. Between values the curve can
// overshoot them.
double catmullRom (const std::vector<float>& g, double position)
{
    const auto j = (int) std::floor (position);
    const auto t = position - j;
    const auto p = [&] (int k)
    { return (double) g[(size_t) clampIndex (k, (int) g.size())]; };
    return 0.5 * (2 * p (j) + (p (j + 1) - p (j - 1)) * t + (2 * p (j - 1) - 5 * p (j) + 4 * p (j + 1) - p (j + 2)) * t * t + (3 * p (j) - p (j - 1) - 3 * p (j + 1) + p (j + 2)) * t * t * t);
}

/** The reduction target of every point, written out from the formulas in double precision. */
std::vector<double> expectedReduction (const std::vector<float>& gains)
{
    std::vector<double> v (points);
    for (int i = 0; i < points; ++i)
    {
        // The centre is sampled in any case. A span wider than one bin is also sampled at five
        // even steps, and the lowest value wins, so a narrow cut is not lost between two points.
        const auto klo = lowHz (i) / reductionBinHz, khi = highHz (i) / reductionBinHz, d = khi - klo;
        auto deepest = catmullRom (gains, (klo + khi) / 2.0);
        if (d > 1.0)
            for (const auto at : { klo, klo + d / 4, klo + d / 2, klo + 3 * d / 4, khi })
                deepest = std::min (deepest, catmullRom (gains, at));
        // Clamping before the smoothing keeps a boost in one point from filling up a cut in its
        // neighbours.
        v[(size_t) i] = std::min (deepest, 0.0);
    }

    // The second pass reads the first one's output and repeats that output's end values, so a
    // single wider kernel would not give the same result near the borders.
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<double> out (points);
        const double kernel[] { 1, 4, 6, 4, 1 };
        for (int i = 0; i < points; ++i)
            for (int t = -2; t <= 2; ++t)
                out[(size_t) i] += kernel[t + 2] * v[(size_t) clampIndex (i + t, points)] / 16.0;
        v = out;
    }
    return v;
}

// The seed repeats a run. The reference is computed from the same vector, so the tests do not
// depend on which numbers the standard library's distribution draws.
std::vector<float> randomLevels (size_t n, unsigned seed, float low, float high)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (low, high);
    std::vector<float> v (n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

/** First point whose span covers at least `bins` bins of `binHz`. */
int firstPointSpanning (double bins, double binHz)
{
    // Spans widen with frequency, so the first hit also holds for later points. If none is wide
    // enough the last index comes back, which callers have to rule out.
    int i = 0;
    while (i < points - 1 && (highHz (i) - lowHz (i)) / binHz < bins)
        ++i;
    return i;
}
} // namespace

TEST (DisplayLines, OnePointPerTwoPixels)
{
    // The margins take 46 px and the rest is halved, rounded down, with a minimum of one point: 50
    // leaves 4 px and 2 points, 817 leaves 771 px and 385 points.
    for (const auto& [width, expected] : { std::pair { 0, 1 }, { 47, 1 }, { 50, 2 }, { 816, 385 }, { 817, 385 }, { 1416, 685 } })
        EXPECT_EQ (displaylines::pointCount (PlotAxis::forSize (width, 400, 12.0f)), expected) << width;
}

TEST (DisplayLines, SpectrumTargetsFollowTheFormulas)
{
    for (const auto seed : { 1u, 2u, 3u })
    {
        const auto levels = randomLevels (4096, seed, -110.0f, -10.0f);
        const auto expected = expectedSpectrum (levels);
        const auto actual = displaylines::Targets().spectrum (levels, plot, spectrumBinHz, points);
        ASSERT_EQ (actual.size(), (size_t) points);
        for (int i = 0; i < points; ++i)
            ASSERT_NEAR (actual[(size_t) i], expected[(size_t) i], 2.0e-3) << "seed " << seed << " point " << i;
    }
}

TEST (DisplayLines, SpectrumInterpolatesNarrowPointsAndAveragesPowerOverWideOnes)
{
    // A flat spectrum comes out as the tilt alone: the smoothing keeps a straight line straight.
    const auto flat = displaylines::Targets().spectrum (std::vector<float> (4096, -60.0f), plot, spectrumBinHz, points);
    // These points lie more than five away from both ends, where the repeated border value would
    // bend the tilted line.
    for (const auto i : { 20, 100, 200, 300, 370 })
        EXPECT_NEAR (flat[(size_t) i], -60.0 + tiltDb (i), 1.0e-3) << i;

    // Bins alternating -20 and -80 dB: points spanning many bins show their mean power (-23 dB);
    // points narrower than a bin interpolate the levels themselves, -50 dB on average.
    std::vector<float> alternating (4096);
    for (size_t k = 0; k < alternating.size(); ++k)
        alternating[k] = k % 2 == 0 ? -20.0f : -80.0f;
    const auto levels = displaylines::Targets().spectrum (alternating, plot, spectrumBinHz, points);
    const auto wide = firstPointSpanning (40.0, spectrumBinHz);
    // Exactly the condition for the loop below to run at least once.
    ASSERT_LT (wide, points - 10);
    // The smoothing reads five points to either side, so starting at wide + 5 uses only spans of
    // 40 bins or more. With that many bins, one extra loud bin shifts the mean by about 0.1 dB,
    // inside the tolerance.
    for (int i = wide + 5; i < points - 5; i += 7)
        EXPECT_NEAR (levels[(size_t) i] - tiltDb (i), 10.0 * std::log10 ((0.01 + 1.0e-8) / 2.0), 0.2) << i;
    auto sum = 0.0;
    int count = 0;
    // Testing the span of i + 5 stops before the smoothing would mix in points that average power.
    for (int i = 0; (highHz (i + 5) - lowHz (i + 5)) / spectrumBinHz < 1.0; ++i, ++count)
    {
        const auto level = levels[(size_t) i] - tiltDb (i);
        // The half dB of slack covers the left border, where the repeated first value raises the
        // smoothed tilt by about 0.11 dB.
        EXPECT_TRUE (level >= -80.5 && level <= -19.5) << i << ": " << level;
        sum += level;
    }
    ASSERT_GT (count, 100);
    EXPECT_NEAR (sum / count, -50.0, 5.0);
}

TEST (DisplayLines, SpectrumRisesFastFallsSlowlyAndTakesTheFirstFrameAsItIs)
{
    struct Case
    {
        float stored, target, expected;
    };
    // A rise covers 35 % of the distance and a fall 7 %: -60 towards -50 gives -56.5, towards -70
    // gives -60.7. A stored -200 counts as no frame yet and takes the target even when it is low,
    // while -149 already moves by steps: -149 + 35 = -114.
    const Case cases[] { { -200.0f, -50.0f, -50.0f }, { -200.0f, -130.0f, -130.0f }, { -60.0f, -50.0f, -56.5f }, { -60.0f, -70.0f, -60.7f }, { -60.0f, -60.0f, -60.0f }, { -149.0f, -49.0f, -114.0f } };
    for (const auto& c : cases)
    {
        std::vector<float> line { c.stored };
        displaylines::followSpectrum (line, { c.target });
        EXPECT_NEAR (line[0], c.expected, 1.0e-4) << c.stored << " towards " << c.target;
    }
}

TEST (DisplayLines, ReductionTargetsFollowTheFormulas)
{
    for (const auto seed : { 4u, 5u })
    {
        // The upper limit of +2 dB puts some gains above zero, so the clamp to 0 dB is exercised
        // as well.
        const auto gains = randomLevels (2049, seed, -18.0f, 2.0f);
        const auto expected = expectedReduction (gains);
        const auto actual = displaylines::Targets().reduction (gains, plot, reductionBinHz, points);
        ASSERT_EQ (actual.size(), (size_t) points);
        for (int i = 0; i < points; ++i)
            ASSERT_NEAR (actual[(size_t) i], expected[(size_t) i], 1.0e-4) << "seed " << seed << " point " << i;
    }
}

TEST (DisplayLines, ReductionOfAFlatCutIsThatCutAndNeverABoost)
{
    const auto flat = displaylines::Targets().reduction (std::vector<float> (2049, -5.0f), plot, reductionBinHz, points);
    const auto boost = displaylines::Targets().reduction (std::vector<float> (2049, 3.0f), plot, reductionBinHz, points);
    for (const auto i : { 0, 150, points - 1 })
    {
        EXPECT_NEAR (flat[(size_t) i], -5.0f, 1.0e-5) << i;
        EXPECT_EQ (boost[(size_t) i], 0.0f) << i;
    }
}

TEST (DisplayLines, KeptTargetsFollowAChangeOfWidthOrSampleRate)
{
    // The graph keeps one Targets for good, while the window is resized and the sample rate changes.
    const auto levels = randomLevels (4096, 6u, -110.0f, -10.0f);
    const auto gains = randomLevels (2049, 7u, -18.0f, 2.0f);
    displaylines::Targets kept;
    struct Frame
    {
        int width;
        double sampleRate;
    };
    // The second and third frames differ only in sample rate, with the same number of points, so a
    // kept table checked by size alone would be caught. The 60 px frame shrinks to 7 points, and
    // the last one returns to the first setup.
    for (const auto& f : { Frame { 816, 48000.0 }, { 1416, 48000.0 }, { 1416, 96000.0 }, { 60, 44100.0 }, { 816, 48000.0 } })
    {
        const auto p = PlotAxis::forSize (f.width, 434, 12.0f);
        const auto n = displaylines::pointCount (p);
        const auto spectrum = kept.spectrum (levels, p, f.sampleRate / 8192.0, n);
        // Compared exactly, as a kept object has to do the very same arithmetic as a new one.
        EXPECT_EQ (spectrum, displaylines::Targets().spectrum (levels, p, f.sampleRate / 8192.0, n)) << f.width << " px at " << f.sampleRate;
        const auto reduction = kept.reduction (gains, p, f.sampleRate / 4096.0, n);
        EXPECT_EQ (reduction, displaylines::Targets().reduction (gains, p, f.sampleRate / 4096.0, n)) << f.width << " px at " << f.sampleRate;
    }
}

TEST (DisplayLines, ReductionDeepensFastAndReleasesSlowly)
{
    // Deepening covers half the distance, 0 towards -4 giving -2, and releasing 9 %, -10 towards 0
    // giving -9.1. A value already on its target stays.
    std::vector<float> line { 0.0f, -10.0f, -10.0f };
    displaylines::followReduction (line, { -4.0f, -10.0f, 0.0f });
    EXPECT_NEAR (line[0], -2.0f, 1.0e-6);
    EXPECT_NEAR (line[1], -10.0f, 1.0e-6);
    EXPECT_NEAR (line[2], -9.1f, 1.0e-5);
}
