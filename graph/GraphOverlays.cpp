/*
 * Draws the layers over the curves from the state that pointer, keyboard and focus handling leave
 * behind: the selected, hovered, dragged and tool nodes and the focus fields. Positions come from
 * nodePosition and toolItems, which hit testing also uses, so nodes and strip items are drawn
 * where the pointer finds them. A drag hides the tool strip and the hint, while the readout
 * follows the dragged node.
 */
#include "graph/LorvelGraph.h"

#include "dsp/Coeffs.h"
#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"
#include "graph/GestureText.h"
#include "graph/GraphStyle.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

// What is drawn over the curves: dynamic markers, nodes, the readouts, the tool strip and the hint.

using graphstyle::withAlpha;

namespace
{
constexpr float nodeRadius = 7.0f;
constexpr float activeNodeRadius = 8.5f; // hovered, dragged or selected
constexpr float haloGrowth = 4.0f;
constexpr float passNodeCorner = 4.0f;
constexpr float readoutHeight = 22.0f;

enum FocusKind
{
    focusFrequency = 1,
    focusGain = 2,
    focusQ = 3,
    focusDynamic = 4,
    focusSuppressorSpan = 5
};

/** The dynamic range of a band as a line from its static gain to where the dynamics may take it. */
void drawDynamicRange (juce::Graphics& g, const PlotAxis& plot, const lorvel::Band& band, float thickness, float dotSize)
{
    const auto x = plot.xOf (band.freq);
    const auto from = plot.yOf (juce::jlimit (-plot.range, plot.range, band.gain));
    // Both ends are limited to the plot: with a range of 12 dB, a gain of 6 and a dynamic range of
    // 10, the line runs from 6 to 12, not 16. The dot marks this far end, and the caller sets the
    // colour.
    const auto to = plot.yOf (juce::jlimit (-plot.range, plot.range, band.gain + band.dynRange));
    g.drawLine (x, from, x, to, thickness);
    g.fillEllipse (juce::Rectangle<float> (dotSize, dotSize).withCentre ({ x, to }));
}
} // namespace

void LorvelGraph::paintDynamicMarkers (juce::Graphics& g, const PlotAxis& plot, const FamilyPalette& palette) const
{
    // The static settings: the marker shows how far a band may move, the curve where it is now.
    const auto s = settingsReader.read();
    for (int i = 0; i < lorvel::numBands; ++i)
    {
        const auto& band = s.bands[(size_t) i];
        // A notch is skipped because its node sits on the centre line and shows no gain to start
        // from.
        if (! band.on || ! band.dynOn || band.type == lorvel::notch)
            continue;
        g.setColour (withAlpha (palette.accent, i == selected ? 0xE6 : 0x80));
        drawDynamicRange (g, plot, band, 2.0f, 6.0f);
    }
}

void LorvelGraph::paintNodes (juce::Graphics& g, const FamilyPalette& palette) const
{
    // Counts on highPassNode and lowPassNode being the two numbers right after the bands. Later
    // nodes are painted over earlier ones, so the pass filters end up on top.
    for (int k = 0; k < lorvel::numBands + 2; ++k)
    {
        const auto isBand = k < lorvel::numBands;
        // A selected band stays visible after it is switched off; other off bands are hidden.
        if (! isOn (k) && ! (isBand && k == selected))
            continue;

        const auto p = nodePosition (k);
        const auto r = (k == hoverNode || k == dragNode || k == selected) ? activeNodeRadius : nodeRadius;
        const auto square = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (p);
        if (! isBand)
        {
            g.setColour (palette.accent);
            g.fillRoundedRectangle (square, passNodeCorner);
            g.setColour (palette.onAccent);
            g.setFont (familyFont (8.5f, false));
            g.drawText (k == highPassNode ? "HP" : "LP", square, juce::Justification::centred, true);
            continue;
        }

        if (k == selected)
        {
            // The halo goes down before the disc, which then covers its middle and leaves a ring 4
            // px wide.
            g.setColour (withAlpha (palette.accent, 0x40));
            g.fillEllipse (square.expanded (haloGrowth));
        }
        g.setColour (palette.accent);
        g.fillEllipse (square);
        g.setColour (palette.onAccent);
        g.setFont (familyFont (9.5f, false));
        // Bands count from 0 in the code and from 1 on screen.
        g.drawText (juce::String (k + 1), square, juce::Justification::centred, true);
    }
}

void LorvelGraph::paintFocus (juce::Graphics& g, const PlotAxis& plot, const FamilyPalette& palette) const
{
    const auto bandSelected = selected >= 0 && selected < lorvel::numBands;
    {
        // The clip keeps the focus marks inside the plot. It ends with this block, so the text
        // pill below is drawn without it.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (plot.bounds().toNearestInt());
        // The plot's centre only gives the point a value when nothing is selected; the branches
        // that use it all require a selection.
        const auto a = selected >= 0 ? nodePosition (selected) : plot.bounds().getCentre();
        g.setColour (palette.accent);

        if (focusKind == focusFrequency && selected >= 0)
            g.drawLine (a.x, plot.top, a.x, plot.bottom(), 2.5f);
        else if (focusKind == focusGain && selected >= 0)
            g.drawLine (plot.left, a.y, plot.right(), a.y, 2.5f);
        else if (focusKind == focusQ && bandSelected)
        {
            const auto q = juce::jmax (rawValue (lorvelparams::bandId (selected, "q")), 0.1f);
            // Converts Q to a bandwidth in octaves, 2 * asinh(1 / (2Q)) / ln 2. A Q of 1 gives
            // about 1.39 octaves, so at 1000 Hz the bar runs from about 618 to 1618 Hz. The floor
            // of 0.1 above keeps the division away from zero.
            const auto octaves = 2.0 * std::asinh (0.5 / q) / std::log (2.0);
            const auto f = (double) rawValue (lorvelparams::bandId (selected, "freq"));
            const auto low = plot.xOf (f * std::pow (2.0, -octaves / 2.0));
            const auto high = plot.xOf (f * std::pow (2.0, octaves / 2.0));
            // A narrow band would shrink to almost nothing, so the bar is at least 4 px wide.
            g.fillRoundedRectangle (low, a.y - 3.0f, juce::jmax (high - low, 4.0f), 6.0f, 3.0f);
        }
        else if (focusKind == focusDynamic && bandSelected)
            drawDynamicRange (g, plot, settingsReader.read().bands[(size_t) selected], 5.0f, 12.0f);
        else if (focusKind == focusSuppressorSpan)
        {
            const auto from = plot.xOf (focusFrom), to = plot.xOf (focusTo);
            g.setColour (withAlpha (palette.accent, 0x29));
            // The two ends may come in either order, so they are sorted to give the rectangle a
            // positive width.
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (juce::jmin (from, to), plot.top, juce::jmax (from, to), plot.bottom()));
            g.setColour (palette.accent);
            for (const auto x : { from, to })
                g.drawLine (x, plot.top, x, plot.bottom(), 2.0f);
        }
    }

    // The text does not depend on the mark: it is shown even if no branch above drew anything.
    if (focusText.isEmpty())
        return;
    const auto font = familyFont (10.5f, false).withExtraKerningFactor (0.05f);
    const auto w = font.getStringWidthFloat (focusText) + 12.0f;
    const juce::Rectangle<float> pill (plot.right() - 8.0f - w, 18.5f, w, 15.0f);
    g.setColour (withAlpha (palette.surface, 0xEB));
    g.fillRoundedRectangle (pill, 7.5f);
    g.setColour (palette.accent);
    g.setFont (font);
    g.drawText (focusText, pill, juce::Justification::centred, true);
}

void LorvelGraph::paintReadout (juce::Graphics& g, const PlotAxis& plot, const FamilyPalette& palette) const
{
    // A dragged node takes precedence over the hovered one, so the readout stays with it when the
    // pointer passes other nodes.
    const auto n = dragNode != -1 ? dragNode : hoverNode;
    if (n < 0 || ! isOn (n))
        return;

    const auto ids = idsOf (n);
    auto text = freqText (rawValue (ids[1]));
    if (n >= lorvel::numBands)
    {
        // The value is limited before it indexes the slope table, so a reading out of range cannot
        // reach past the ends.
        const auto slope = juce::jlimit (0, lorvel::numSlopeChoices - 1, juce::roundToInt (rawValue (ids[2])));
        text << "   " << lorvel::slopeDbPerOctave[(size_t) slope] << " dB/oct";
    }
    else
    {
        if (juce::roundToInt (rawValue (ids[4])) != lorvel::notch)
        {
            const auto gain = rawValue (ids[2]);
            // Only the plus sign has to be added, since a negative number brings its own minus.
            text << "   " << (gain > 0.0f ? "+" : "") << juce::String (gain, 1) << " dB";
        }
        text << "   Q " << juce::String (rawValue (ids[3]), 2);
    }

    const auto font = familyFont (11.5f, false);
    const auto w = font.getStringWidthFloat (text) + 18.0f;
    const auto p = nodePosition (n);

    // Keep clear of the node's tool strip when it is showing.
    const auto stripShowing = dragNode == -1 && n == toolNode;
    auto stripAbove = false;
    if (stripShowing)
    {
        const auto items = toolItems (n);
        // Item bounds start 3 px below the strip's top, and 13 is half its height, so this asks
        // whether the node lies below the strip's middle. A strip opened above a node at y = 280
        // has its top at 244 and its middle at 257. front() is valid because an on node has at
        // least the remove item.
        stripAbove = p.y > items.front().bounds.getY() - 3.0f + 13.0f;
    }

    // Limits the pill's centre and then steps back to its left edge. The outer jmax wins if the
    // pill is wider than the plot, which keeps the start of the text in view.
    const auto x = juce::jmax (plot.left + w / 2.0f, juce::jmin (p.x, plot.right() - w / 2.0f)) - w / 2.0f;
    // The 11 is half the pill's height. For a node at y = 200 the pill spans 163 to 185, or 135 to
    // 157 when the strip is above, which clears the strip's top at 164.
    auto y = p.y - (stripAbove ? 54.0f : 26.0f) - 11.0f;
    // With no room above, the pill goes below the node. A strip there ends 36 px under the node,
    // so 46 leaves a gap of 10.
    if (y < plot.top)
        y = p.y + (stripShowing && ! stripAbove ? 46.0f : 14.0f);

    const juce::Rectangle<float> pill (x, y, w, readoutHeight);
    g.setColour (withAlpha (palette.surface, 0xF0));
    g.fillRoundedRectangle (pill, readoutHeight / 2.0f);
    g.setColour (palette.text);
    g.setFont (font);
    g.drawText (text, pill, juce::Justification::centred, true);
}

void LorvelGraph::paintToolStrip (juce::Graphics& g, const FamilyPalette& palette)
{
    // The switch is checked again because the node can be turned off after the pointer move that
    // set toolNode.
    if (dragNode != -1 || toolNode < 0 || ! isOn (toolNode))
        return;

    const auto items = toolItems (toolNode);
    const auto box = stripBox (items);

    const auto corner = box.getHeight() / 2.0f;
    juce::Path outline;
    outline.addRoundedRectangle (box, corner);
    // Drawn first, so that the nearly opaque fill covers the part of the shadow under the strip.
    toolShadow.draw (g, outline, withAlpha (palette.text, 0x1F));
    g.setColour (withAlpha (palette.surface, 0xF7));
    g.fillPath (outline);
    g.setColour (palette.line);
    // Half a pixel inwards keeps the 1 px stroke within the box.
    g.drawRoundedRectangle (box.reduced (0.5f), corner, 1.0f);

    g.setFont (familyFont (11.0f, false));
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const auto pillCorner = item.bounds.getHeight() / 2.0f;
        // Each branch has to leave the label's colour set, since the text is drawn after both. An
        // active item shows no hover change, and a hoverTool of -1 matches no item.
        if (item.active)
        {
            g.setColour (palette.accent);
            g.fillRoundedRectangle (item.bounds, pillCorner);
            g.setColour (palette.onAccent);
        }
        else
        {
            if ((int) i == hoverTool)
            {
                g.setColour (withAlpha (palette.line, 0xB2));
                g.fillRoundedRectangle (item.bounds, pillCorner);
            }
            g.setColour (item.action == removeAction ? palette.textDim : palette.text);
        }
        g.drawText (item.label, item.bounds, juce::Justification::centred, true);
    }
}

void LorvelGraph::paintHint (juce::Graphics& g, const PlotAxis& plot, const FamilyPalette& palette) const
{
    // The hint gives way to a selection, a drag or the reduction display; refresh sets
    // showReduction, so that condition changes with its ticks.
    if (selected != -1 || dragNode != -1 || showReduction)
        return;
    g.setColour (withAlpha (palette.textDim, 0xBF));
    g.setFont (familyFont (12.0f, true));
    g.drawText (gesturetext::hint(), juce::Rectangle<float> (46.0f, 18.0f, plot.width - 24.0f, 18.0f),
                juce::Justification::centred, true);
}
