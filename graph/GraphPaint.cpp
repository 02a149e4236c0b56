/*
 * Draws the graph in layers, back to front, with paint setting the order from grid to hint. The
 * grid comes from a cached image that is redrawn only when its scale, range, size or theme
 * changes. The spectra and the suppressor curtain are read from stored lines with one value per
 * display point. The equaliser curves are brought up to date inside the paint call, just before
 * they are drawn. Painters that set a clip region save the graphics state first, so the layers
 * after them start unclipped.
 */
#include "graph/LorvelGraph.h"

#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"
#include "graph/DisplayLines.h"
#include "graph/GraphStyle.h"

using graphstyle::idleBelowDb;
using graphstyle::withAlpha;

namespace
{
// The total curve is limited to 4 px outside the plot, more than half its 2.2 px stroke. A curve
// beyond the range therefore leaves the clip region instead of drawing a flat line along the edge.
constexpr float curveOverhang = 4.0f; // how far the total curve may reach past the plot's edges

constexpr double gridFrequencies[] { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };

/** dB between the grid's horizontal lines at each range (6, 12, 18 and 30 dB). */
float gridStepDb (float rangeDb)
{
    // A range of 6 dB gives lines at -6, -3, 0, 3 and 6; 12 and 18 dB use steps of 6, and 30 dB
    // uses steps of 10.
    if (rangeDb <= 6.0f)
        return 3.0f;
    return rangeDb >= 30.0f ? 10.0f : 6.0f;
}

juce::String gridFrequencyLabel (double hz)
{
    // The cast drops any fraction, so the table has to stay with whole hertz below 1000 and whole
    // kilohertz above: 5000 becomes "5k", but 1500 would read "1k".
    return hz < 1000.0 ? juce::String ((int) hz) : juce::String ((int) (hz / 1000.0)) + "k";
}

bool hasGridLabel (double hz)
{
    // Exact comparison works because the values are the same whole-number literals as in
    // gridFrequencies. These three frequencies still get a line, just no text.
    return hz != 200.0 && hz != 2000.0 && hz != 20000.0;
}
} // namespace

void LorvelGraph::paint (juce::Graphics& g)
{
    const auto& palette = familyPalette (*this);
    const auto plot = axis();

    drawnKey = shownKey(); // a tick that would draw this again leaves it alone
    paintGrid (g, plot, palette);
    paintSpectrum (g, plot, inputLine, withAlpha (palette.textDim, 0x24), withAlpha (palette.textDim, 0x40));
    paintSpectrum (g, plot, outputLine, withAlpha (palette.accent, 0x2E), withAlpha (palette.accent, 0x73));
    // The emptiness check is needed because paintReduction takes size() - 1, which would wrap
    // round for an empty line.
    if (showReduction && ! reduction.empty())
        paintReduction (g, plot, palette);
    paintCurves (g, plot, palette);
    paintDynamicMarkers (g, plot, palette);
    paintNodes (g, palette);
    if (focusKind != 0)
        paintFocus (g, plot, palette);
    paintReadout (g, plot, palette);
    paintToolStrip (g, palette);
    paintHint (g, plot, palette);
}

void LorvelGraph::paintGrid (juce::Graphics& g, const PlotAxis& plot, const FamilyPalette& palette)
{
    // Text is the costly part of the grid, so it is drawn once per scale, range, size and theme,
    // at the display's physical resolution.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto dark = palette.isDark();
    const auto bounds = getLocalBounds();
    if (gridImage.isNull() || scale != gridScale || plot.range != gridRange || bounds != gridBounds || dark != gridDark)
    {
        gridScale = scale;
        gridRange = plot.range;
        gridBounds = bounds;
        gridDark = dark;
        // On an opaque ground the grid needs no alpha, and an RGB image is copied rather than blended.
        const auto format = palette.surface.isOpaque() ? juce::Image::RGB : juce::Image::ARGB;
        // At scale 1.5 an 800 px wide graph gets a 1200 px image. The lower limit of 1 keeps the
        // image valid, and the later division by its size defined, when the component has no area.
        gridImage = juce::Image (format, juce::jmax (1, juce::roundToInt ((float) getWidth() * scale)),
                                 juce::jmax (1, juce::roundToInt ((float) getHeight() * scale)), true);
        juce::Graphics imageGraphics (gridImage);
        // With this transform drawGrid can work in component coordinates, whatever the image's
        // resolution.
        imageGraphics.addTransform (juce::AffineTransform::scale (scale));
        drawGrid (imageGraphics, plot, palette);
        ++gridRebuildCount;
    }

    // The factors come from the image's real size rather than 1 / scale, because that size was
    // rounded: 333 px at 1.25 is 416.25, stored as 416, and 333 / 416 still fills the width
    // exactly.
    if (! g.isClipEmpty() && ! bounds.isEmpty())
        g.drawImageTransformed (gridImage, juce::AffineTransform::scale ((float) getWidth() / (float) gridImage.getWidth(),
                                                                         (float) getHeight() / (float) gridImage.getHeight()));
}

void LorvelGraph::drawGrid (juce::Graphics& g, const PlotAxis& plot, const FamilyPalette& palette) const
{
    g.fillAll (palette.surface);
    g.setFont (familyFont (10.0f, true));

    for (const auto hz : gridFrequencies)
    {
        const auto x = plot.xOf (hz);
        g.setColour (withAlpha (palette.line, 0x8C));
        g.drawLine (x, plot.top, x, plot.bottom(), 1.0f);
        if (hasGridLabel (hz))
        {
            g.setColour (palette.textDim);
            g.drawText (gridFrequencyLabel (hz), juce::Rectangle<float> (x - 20.0f, plot.bottom() + 4.0f, 40.0f, 14.0f),
                        juce::Justification::centred, true);
        }
    }

    const auto step = gridStepDb (plot.range);
    // Starting on a multiple of the step guarantees a line at zero: range 12 with step 6 gives
    // -12, -6, 0, 6, 12. The 0.01 margin keeps the top line if the additions drift slightly.
    for (auto v = -std::floor (plot.range / step) * step; v <= plot.range + 0.01f; v += step)
    {
        const auto y = plot.yOf (v);
        const auto zero = std::abs (v) < 0.01f;
        g.setColour (zero ? withAlpha (palette.textDim, 0x8C) : withAlpha (palette.line, 0x8C));
        g.drawLine (plot.left, y, plot.right(), y, zero ? 1.2f : 1.0f);

        const auto rounded = juce::roundToInt (v);
        g.setColour (palette.textDim);
        g.drawText ((rounded > 0 ? "+" : "") + juce::String (rounded), juce::Rectangle<float> (0.0f, y - 7.0f, 28.0f, 14.0f),
                    juce::Justification::centredRight, true);
    }
}

void LorvelGraph::paintSpectrum (juce::Graphics& g, const PlotAxis& plot, const std::vector<float>& line,
                                 juce::Colour fill, juce::Colour stroke) const
{
    // The first value can speak for the whole line, since Targets::spectrum sets every point to
    // noData together. The emptiness test has to come first, as front() needs an element.
    if (line.empty() || line.front() < graphstyle::noDataBelow)
        return;

    juce::Path path;
    for (size_t i = 0; i < line.size(); ++i)
    {
        // The spacing must be the one Targets::layOut used, or levels would appear at the wrong
        // frequency: point 10 sits 20 px right of the plot's left edge.
        const juce::Point<float> p (plot.left + displaylines::pointSpacing * (float) i, plot.bottom() - graphstyle::spectrumHeight (line[i]) * plot.height);
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }

    // The outline is closed on a copy, so the stroke below follows only the spectrum and not the
    // plot's bottom and sides.
    auto area = path;
    area.lineTo (plot.left + displaylines::pointSpacing * (float) (line.size() - 1), plot.bottom());
    area.lineTo (plot.left, plot.bottom());
    area.closeSubPath();

    g.setColour (fill);
    g.fillPath (area);
    g.setColour (stroke);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void LorvelGraph::paintReduction (juce::Graphics& g, const PlotAxis& plot, const FamilyPalette& palette) const
{
    // The reduction hangs down from the plot's top edge like a curtain.
    const auto depth = graphstyle::curtainLength (plot.height);
    // The last point can fall short of the right edge: a plot 801 px wide has 400 points, the last
    // at left + 798. The curtain closes straight up from there.
    const auto last = plot.left + displaylines::pointSpacing * (float) (reduction.size() - 1);

    juce::Path line, area;
    area.startNewSubPath (plot.left, plot.top);
    // Reductions are zero or negative, so the deepest cut is the minimum.
    auto deepest = 0.0f;
    for (size_t i = 0; i < reduction.size(); ++i)
    {
        const juce::Point<float> p (plot.left + displaylines::pointSpacing * (float) i,
                                    plot.top + graphstyle::curtainDepth (reduction[i]) * depth);
        if (i == 0)
            line.startNewSubPath (p);
        else
            line.lineTo (p);
        area.lineTo (p);
        deepest = juce::jmin (deepest, reduction[i]);
    }
    area.lineTo (last, plot.top);
    area.closeSubPath();

    const auto dark = palette.isDark();
    {
        // The clip ends with this block, so the labels below, placed at fixed heights from the
        // component's top, are not cut to the plot.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (plot.bounds().toNearestInt());
        g.setGradientFill (juce::ColourGradient (withAlpha (palette.leaf, dark ? 128 : 107), 0.0f, plot.top,
                                                 withAlpha (palette.leaf, 0x0F), 0.0f, plot.top + depth, false));
        g.fillPath (area);

        // A soft glow under a thin line.
        const std::pair<int, float> strokes[] { { 0x1A, 7.0f }, { 0x38, 3.5f }, { 0xE6, 1.4f } };
        // The widest and faintest stroke goes first, so the overlaps build up towards the centre
        // and the 1.4 px line stays crisp on top.
        for (const auto& [alpha, width] : strokes)
        {
            g.setColour (withAlpha (palette.leaf, alpha));
            g.strokePath (line, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }

    g.setFont (familyFont (10.5f, true));
    g.setColour (withAlpha (palette.leaf, dark ? 242 : 217));
    g.drawText ("SUPPRESSOR", juce::Rectangle<float> (plot.right() - 160.0f, 18.0f, 150.0f, 14.0f), juce::Justification::centredRight, true);
    g.setColour (palette.textDim);
    g.drawText (deepest < idleBelowDb ? juce::String (deepest, 1) + " dB" : juce::String ("idle"),
                juce::Rectangle<float> (plot.right() - 160.0f, 32.0f, 150.0f, 14.0f), juce::Justification::centredRight, true);
}

void LorvelGraph::paintCurves (juce::Graphics& g, const PlotAxis& plot, const FamilyPalette& palette)
{
    // This has to precede any reading of totalCurve and bandCurve, which hold y positions in
    // pixels, one per curveSpacing.
    updateCurves (effectiveSettings());
    firstPaint = false;

    const auto cy = plot.centreY();
    // The shape starts and ends on the centre line, so the fill lies between that line and the
    // curve, above it for boosts and below it for cuts.
    const auto areaUnder = [&] (const std::vector<float>& curve, float low, float high)
    {
        juce::Path path;
        path.startNewSubPath (plot.left, cy);
        for (size_t k = 0; k < curve.size(); ++k)
            path.lineTo (plot.left + graphstyle::curveSpacing * (float) k, juce::jlimit (low, high, curve[k]));
        path.lineTo (plot.right(), cy);
        path.closeSubPath();
        return path;
    };

    juce::Path total;
    for (size_t k = 0; k < totalCurve.size(); ++k)
    {
        const juce::Point<float> p (plot.left + graphstyle::curveSpacing * (float) k,
                                    juce::jlimit (plot.top - curveOverhang, plot.bottom() + curveOverhang, totalCurve[k]));
        if (k == 0)
            total.startNewSubPath (p);
        else
            total.lineTo (p);
    }

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (plot.bounds().toNearestInt());
    g.setColour (withAlpha (palette.accent, 0x1A));
    g.fillPath (areaUnder (totalCurve, plot.top - curveOverhang, plot.bottom() + curveOverhang));
    if (! bandCurve.empty())
    {
        // The selected band's own contribution follows its true values; the clip cuts it at the edge.
        g.setColour (withAlpha (palette.accent, 0x38));
        // These limits cover every finite float, so the clamp inside areaUnder changes nothing
        // here.
        g.fillPath (areaUnder (bandCurve, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max()));
    }
    g.setColour (palette.accent);
    g.strokePath (total, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
