/*
 * Draws the strip from back to front: background, zero line and legend, then the curve with its
 * fill, then the points on top. paint reads the values once and hands the same copy to curve and
 * points, so the two agree even if automation moves a parameter meanwhile. Positions come from the
 * geometry helpers the mouse code uses too, so a point is drawn where it can be picked.
 */
#include "editor/LorvelSculpt.h"

#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"

namespace
{
constexpr float stripTop = 2.0f, stripCorner = 8.0f;
constexpr float legendGap = 3.0f;        // between the legend and the strip's left edge
constexpr float legendHeight = 12.0f;
constexpr float legendMinimumScale = 0.8f; // the longest word is squeezed this far rather than cut
constexpr float pointDiameter = 14.0f, dotDiameter = 5.0f;
} // namespace

void LorvelSculpt::paint (juce::Graphics& g)
{
    const auto plotW = plotWidth();
    const auto values = read();
    paintStrip (g, plotW);
    paintCurve (g, plotW, values);
    paintPoints (g, values);
}

void LorvelSculpt::paintStrip (juce::Graphics& g, float plotW)
{
    const auto& p = familyPalette (*this);
    const auto h = (float) getHeight();

    if (plotW > 0.0f)
    {
        const auto stripH = juce::jmax (h - 2.0f * stripTop, 0.0f);
        g.setColour (p.line.withAlpha ((juce::uint8) 0x29));
        g.fillRoundedRectangle (plotLeft, stripTop, plotW, stripH, stripCorner);
        g.setColour (p.textDim.withAlpha ((juce::uint8) 0x2e));
        // Inset by half the line width, so the 1 px outline falls inside the filled strip.
        g.drawRoundedRectangle (plotLeft + 0.5f, stripTop + 0.5f, juce::jmax (plotW - 1.0f, 0.0f), juce::jmax (stripH - 1.0f, 0.0f), stripCorner, 1.0f);

        g.setColour (p.textDim.withAlpha ((juce::uint8) 0x66));
        // The height is cut to a whole number, so the line fills one row instead of blending
        // across two.
        g.fillRect (juce::Rectangle<float> (plotLeft, (float) (int) yFor (0.0f), plotW, 1.0f));
    }

    g.setColour (p.textDim);
    g.setFont (familyFont (10.5f, true));
    const auto areas = legendAreas();
    for (size_t i = 0; i < areas.size(); ++i)
        g.drawFittedText (legendWords[i], areas[i].toNearestInt(), juce::Justification::centredRight, 1, legendMinimumScale);
}

std::array<juce::Rectangle<float>, 4> LorvelSculpt::legendAreas() const noexcept
{
    // In the margin left of the strip, as the graph's dB labels sit left of its plot: clear of the
    // curve, the zero line and the points, which all start at the strip's edge.
    const auto j = (float) (int) (juce::jmax ((float) getHeight() - bottomMargin, 0.0f) + 6.0f);
    const auto width = plotLeft - legendGap;
    // The upper pair is placed from the top, the lower pair from the bottom: a height of 120 makes
    // j 114 and puts the last two words at 90 and 101.
    return { juce::Rectangle<float> (0.0f, 6.0f, width, legendHeight), juce::Rectangle<float> (0.0f, 17.0f, width, legendHeight),
             juce::Rectangle<float> (0.0f, j - 24.0f, width, legendHeight), juce::Rectangle<float> (0.0f, j - 13.0f, width, legendHeight) };
}

void LorvelSculpt::paintCurve (juce::Graphics& g, float plotW, const lorvel::SensitivityPoints& values)
{
    const auto& p = familyPalette (*this);
    const auto zeroY = yFor (0.0f);

    juce::Path curve, area;
    area.startNewSubPath (plotLeft, zeroY);
    // One vertex for each pixel of width. The loop runs at least once, so the curve has a starting
    // point even at width 0.
    for (int i = 0; i <= (int) plotW; ++i)
    {
        const auto x = plotLeft + (float) i;
        const juce::Point<float> onCurve { x, yFor (lorvel::sensitivityDbAt (frequencyAt (x), values)) };
        if (i == 0)
            curve.startNewSubPath (onCurve);
        else
            curve.lineTo (onCurve);
        area.lineTo (onCurve);
    }
    // Back to the 0 dB line, so the fill lies between that line and the curve, on whichever side
    // the curve runs.
    area.lineTo (plotLeft + plotW, zeroY);
    area.closeSubPath();

    {
        // Holds for the fill only. The stroke comes after the scope, or half its 2 px width would
        // be cut at the strip's left edge.
        const juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion ((int) plotLeft, 6, (int) plotW, getHeight() - 12);
        g.setColour (p.accent.withAlpha ((juce::uint8) 0x33));
        g.fillPath (area);
    }
    g.setColour (p.accent);
    g.strokePath (curve, juce::PathStrokeType (2.0f));
}

void LorvelSculpt::paintPoints (juce::Graphics& g, const lorvel::SensitivityPoints& values)
{
    const auto& p = familyPalette (*this);
    for (int k = 0; k < lorvel::numSensitivityPoints; ++k)
    {
        const juce::Point<float> centre { pointX (k), yFor (values[(size_t) k]) };
        // `pressed` counts too, because a drag sends mouseDrag and not mouseMove, which leaves
        // `hover` as it was.
        const auto emphasised = k == hover || k == pressed;

        g.setColour (p.surface);
        // The disc in the surface colour hides the curve inside the ring.
        g.fillEllipse (juce::Rectangle<float> (pointDiameter, pointDiameter).withCentre (centre));
        g.setColour (emphasised ? p.accent : p.accent.withAlpha ((juce::uint8) 0xd9));
        g.drawEllipse (juce::Rectangle<float> (pointDiameter, pointDiameter).withCentre (centre), emphasised ? 2.5f : 1.8f);
        g.setColour (p.accent);
        g.fillEllipse (juce::Rectangle<float> (dotDiameter, dotDiameter).withCentre (centre));
    }
}
