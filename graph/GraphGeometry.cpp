/*
 * Maps parameter values to places on the graph, and points on the graph back to nodes.
 * nodePosition is the shared base: nodeAt measures distances to it and toolItems hangs the strip
 * from it, so hit testing and strip follow a node together. Nothing is cached, so a result holds
 * only for the size, range and settings at the time of the call.
 */
#include "graph/LorvelGraph.h"

#include "dsp/Coeffs.h"
#include "family/FamilyFont.h"
#include "processor/Parameters.h"
#include "processor/SettingsReader.h"

namespace
{
constexpr float hitRadius = 12.0f;

// The pass filters' switches sit 8 px inside the plot's lower corners.
constexpr int buttonWidth = 44;
constexpr int buttonHeight = 22;
constexpr int buttonInset = 8;

// Tool strip: items 20 px high in a 26 px box, 4 px padding at the ends and 2 px between items.
constexpr float stripHeight = 26.0f;
constexpr float stripGap = 10.0f;     // between the node and the strip
constexpr float stripOverhang = 6.0f; // how far below the plot a strip may reach before it opens above
constexpr float itemHeight = 20.0f;
constexpr float itemPadding = 3.0f;
constexpr float stripPadding = 4.0f;
constexpr float itemSpacing = 2.0f;
constexpr float itemMinWidth = 26.0f;
constexpr float removeMinWidth = 22.0f;
constexpr float itemTextMargin = 16.0f;

// The slopes offered in a pass filter's strip (6, 12, 18, 24, 48 and 96 dB/oct); the menu has all eight.
constexpr int stripSlopes[]{ 0, 1, 2, 3, 5, 7 };

const juce::String& removeLabel()
{
    static const juce::String label (juce::CharPointer_UTF8 ("\xc3\x97"));
    return label;
}
} // namespace

void LorvelGraph::resized()
{
    const auto plot = axis();
    const auto plotBottom = juce::roundToInt (plot.bottom());
    const auto plotRight = juce::roundToInt (plot.right());
    const auto buttonY = plotBottom - buttonInset - buttonHeight;
    hpButton.setBounds ((int) PlotAxis::left + buttonInset, buttonY, buttonWidth, buttonHeight);
    lpButton.setBounds (plotRight - buttonInset - buttonWidth, buttonY, buttonWidth, buttonHeight);
}

juce::Point<float> LorvelGraph::nodePosition (int node) const
{
    const auto ids = idsOf (node);
    if (ids.isEmpty())
        return {};

    const auto plot = axis();
    const auto x = plot.xOf (rawValue (ids[1]));
    if (node == highPassNode || node == lowPassNode)
        return { x, plot.centreY() };

    // A notch has no gain to show, so its node rests on the centre line whatever its gain
    // parameter holds.
    if (juce::roundToInt (rawValue (ids[4])) == lorvel::notch)
        return { x, plot.centreY() };

    // Only the picture is limited: with a range of 6 dB, a gain of 9 dB is drawn at 6 while the
    // parameter keeps 9.
    return { x, plot.yOf (juce::jlimit (-plot.range, plot.range, rawValue (ids[2]))) };
}

int LorvelGraph::nodeAt (juce::Point<float> p) const
{
    int best = -1;
    auto bestDistance = hitRadius;
    const auto consider = [&] (int node)
    {
        const auto distance = p.getDistanceFrom (nodePosition (node));
        // The strict comparison makes a point exactly 12 px away a miss, and lets an equally near
        // later node lose to the earlier one.
        if (distance < bestDistance)
        {
            best = node;
            bestDistance = distance;
        }
    };

    // Tested in order of precedence: on a tie the first one keeps the point.
    for (const auto node : { lowPassNode, highPassNode })
        if (isOn (node))
            consider (node);
    // Off bands are tested too, so a press can find one and switch it back on. Counting down lets
    // the higher-numbered band win when two sit on the same spot.
    for (int band = lorvel::numBands - 1; band >= 0; --band)
        consider (band);
    return best;
}

std::vector<LorvelGraph::ToolItem> LorvelGraph::toolItems (int node) const
{
    const auto ids = idsOf (node);
    if (ids.isEmpty())
        return {};

    std::vector<ToolItem> items;
    // Negative nodes have already left through the empty id list, so this test alone tells bands
    // from pass filters.
    if (node < lorvel::numBands)
    {
        const auto type = juce::roundToInt (rawValue (ids[4]));
        for (int t = 0; t < lorvelparams::numBandTypes; ++t)
            items.push_back ({ {}, lorvelparams::bandTypeChoices()[t], type == t, typeActionBase + t });
        items.push_back ({ {}, "Dynamic", lorvelparams::isOn (rawValue (lorvelparams::bandId (node, "dynOn"))), dynamicAction });
    }
    else
    {
        const auto slope = juce::roundToInt (rawValue (ids[2]));
        for (const auto s : stripSlopes)
            items.push_back ({ {}, juce::String (lorvel::slopeDbPerOctave[(size_t) s]), slope == s, slopeActionBase + s });
    }
    items.push_back ({ {}, removeLabel(), false, removeAction });

    const auto font = familyFont (11.0f, false);
    std::vector<float> widths;
    // The remove item guarantees at least one entry, so size() - 1 cannot wrap. Seven items give 2
    // * 4 + 6 * 2 = 20 px before their widths are added.
    auto total = 2.0f * stripPadding + itemSpacing * (float) (items.size() - 1);
    for (const auto& item : items)
    {
        const auto minimum = item.action == removeAction ? removeMinWidth : itemMinWidth;
        widths.push_back (juce::jmax (font.getStringWidthFloat (item.label) + itemTextMargin, minimum));
        total += widths.back();
    }

    const auto plot = axis();
    const auto position = nodePosition (node);
    const auto centred = position.x - total / 2.0f;
    // Keeps the strip inside the plot, and at its left edge if it is wider than the plot. With
    // edges at 40 and 440 and a total of 300, a node at x = 400 asks for 250 and gets 140.
    auto x = centred < PlotAxis::left ? PlotAxis::left
                                      : juce::jmin (juce::jmax (PlotAxis::left, plot.right() - total), centred);
    x += stripPadding;

    // With the plot's bottom at 300 the limit is 306: a node at y = 270 needs exactly 306 and
    // opens below, one at 271 opens above.
    const auto opensAbove = position.y + stripGap + stripHeight > plot.bottom() + stripOverhang;
    const auto top = opensAbove ? position.y - stripGap - stripHeight : position.y + stripGap;

    for (size_t i = 0; i < items.size(); ++i)
    {
        items[i].bounds = { x, top + itemPadding, widths[i], itemHeight };
        x += widths[i] + itemSpacing;
    }
    return items;
}
