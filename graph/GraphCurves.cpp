/*
 * Turns the settings into y positions for the total response and for the selected band alone. Each
 * section's power gain is multiplied in at every grid point, then the product becomes dB and
 * pixels. The cosine and sine tables are kept until the sample rate or plot size changes, the
 * curves until that or a hash of settings, range choice and selection changes.
 */
#include "graph/LorvelGraph.h"

#include "dsp/FilterDesign.h"
#include "graph/FloatHash.h"
#include "graph/GraphStyle.h"
#include "processor/PluginProcessor.h"

namespace
{
constexpr double identityTolerance = 1.0e-9;
// Floors a denominator before the division and a power before the logarithm, where it gives -300
// dB instead of minus infinity.
constexpr double tinyPower = 1.0e-30;

/** Power gain |H|^2 of a cascade at one point, from the point's cos/sin of w and 2w. */
double powerGain (const std::vector<const lorvel::Coeffs*>& sections, double cw, double sw, double c2w, double s2w) noexcept
{
    auto c = 1.0;
    for (const auto* s : sections)
    {
        // H at z = e^(jw) in real and imaginary parts; both imaginary signs are flipped, which the
        // squaring cancels.
        const auto nr = s->b0 + s->b1 * cw + s->b2 * c2w;
        const auto ni = s->b1 * sw + s->b2 * s2w;
        const auto dr = 1.0 + s->a1 * cw + s->a2 * c2w;
        const auto di = s->a1 * sw + s->a2 * s2w;
        c *= (nr * nr + ni * ni) / std::max (dr * dr + di * di, tinyPower);
    }
    return c;
}
} // namespace

lorvel::Settings LorvelGraph::effectiveSettings() const
{
    auto s = settingsReader.read();
    for (int i = 0; i < lorvel::numBands; ++i)
    {
        // Refers into the local copy, so the live gain never reaches the parameters.
        auto& band = s.bands[(size_t) i];
        if (band.on && band.dynOn && band.type != lorvel::notch)
            band.gain += processor.dynGainDb (i);
    }
    return s;
}

// Live dynamic gain enters through band.gain. Any further value that shapes the curves must be
// added here, or a change to it leaves them stale.
std::uint64_t LorvelGraph::keyOf (const lorvel::Settings& s, int rangeChoice, int selectedNode)
{
    FloatHash h;
    for (const auto& band : s.bands)
    {
        h.add (band.on);
        h.add (band.type);
        h.add (band.freq);
        h.add (band.gain);
        h.add (band.q);
    }
    h.add (s.hpOn);
    h.add (s.hpFreq);
    h.add (s.hpSlope);
    h.add (s.lpOn);
    h.add (s.lpFreq);
    h.add (s.lpSlope);
    h.add (rangeChoice);
    h.add (selectedNode);
    return h.hash;
}

void LorvelGraph::updateCurves (const lorvel::Settings& s)
{
    const auto plot = axis();
    const auto sampleRate = processor.chainSampleRate.load (std::memory_order_relaxed);
    // One more point than intervals: a quotient of 300.7 gives 301 points, and even an empty plot
    // gets two.
    const auto points = juce::jmax (1, (int) (plot.width / graphstyle::curveSpacing)) + 1;

    if (points != gridCount || sampleRate != gridSampleRate || plot.width != gridPlotSize[0] || plot.height != gridPlotSize[1])
    {
        gridCount = points;
        gridSampleRate = sampleRate;
        gridPlotSize[0] = plot.width;
        gridPlotSize[1] = plot.height;
        for (auto* table : { &cosW, &sinW, &cos2W, &sin2W })
            table->resize ((size_t) points);
        for (size_t i = 0; i < (size_t) points; ++i)
        {
            const auto w = juce::MathConstants<double>::twoPi * plot.freqAt (PlotAxis::left + graphstyle::curveSpacing * (double) i) / sampleRate;
            cosW[i] = (float) std::cos (w);
            sinW[i] = (float) std::sin (w);
            cos2W[i] = (float) std::cos (2.0 * w);
            sin2W[i] = (float) std::sin (2.0 * w);
        }
        // The key holds neither sample rate nor plot size, so without this a resize with unchanged
        // settings would keep the old curves.
        curveKey = 0;
    }

    const auto key = keyOf (s, rangeChoice(), selected);
    if (key == curveKey)
        return;
    curveKey = key;

    const auto layout = lorvel::layoutFor (s, sampleRate);
    std::vector<const lorvel::Coeffs*> active;
    for (int i = 0; i < lorvel::numLayoutSections; ++i)
        if (! lorvel::isIdentity (layout.section (i), identityTolerance))
            active.push_back (&layout.section (i));

    const auto toY = [&plot] (double power)
    { return plot.yOf ((float) (10.0 * std::log10 (std::max (power, tinyPower)))); };

    const auto evaluate = [&] (const std::vector<const lorvel::Coeffs*>& sections, std::vector<float>& curve)
    {
        curve.resize ((size_t) points);
        for (size_t i = 0; i < (size_t) points; ++i)
            curve[i] = toY (powerGain (sections, cosW[i], sinW[i], cos2W[i], sin2W[i]));
    };

    evaluate (active, totalCurve);

    // Taken from the layout, not from the active list, so a selected band that changes nothing
    // still gets its flat line.
    if (selected >= 0 && selected < lorvel::numBands && s.bands[(size_t) selected].on)
        evaluate ({ &layout.bands[(size_t) selected] }, bandCurve);
    else
        bandCurve.clear();
}
