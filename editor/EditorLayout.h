#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the graph, the sensitivity strip and the suppressor's card go in a window of the given size:
    the graph sits 10 px inside the frame; with the suppressor shown, its card, a 4 px gap, the strip
    and another 4 px gap take their height from the bottom of the graph. */
struct GraphRegion
{
    juce::Rectangle<int> frame, graph, sculpt, supPanel;
};

/** Where the header's controls go in a window of the given width. From `fullHeaderFrom` on they sit
    where they always did, with the captions "RANGE" and "SPECTRUM" before the two switches; in a
    narrower window the captions go first, then the gap between the switches, then the help and theme
    buttons move up into the top of the output meter's column, and last the switches narrow: no
    control ever covers another. The edit row (undo, redo, A/B, copy) sits above the switches, level
    with the preset line and ending at the graph frame's right edge, at every width. */
struct HeaderLayout
{
    juce::Rectangle<int> delta, live, suppress, range, spectrum, help, theme, edit;
    bool captions = true;
};

inline constexpr int fullHeaderFrom = 990;

/** How a control that cannot act now (locked by Live, a notch's gain, nothing to undo) is dimmed. */
inline constexpr float dimmedAlpha = 0.4f;

HeaderLayout headerLayoutFor (int width);

/** From this window width the suppressor's card has its knobs in one row (134 px high), below it in two (226 px). */
inline constexpr int wideCardFrom = 976;

GraphRegion graphRegionFor (int width, int height, bool supShown);

/** The right edge of the content between the two meters. */
int contentRight (int width);
