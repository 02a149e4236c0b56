#pragma once

#include <juce_graphics/juce_graphics.h>

/** Drawing constants the graph's curves, lines and painters share. */
namespace graphstyle
{
inline constexpr float curveSpacing = 1.5f; // px between response curve points

inline constexpr float spectrumFloorDb = -100.0f; // the spectrum's bottom edge; its top edge is 0 dB
inline constexpr float noDataBelow = -190.0f;     // a spectrum line still holding its no-data marker
inline constexpr float fullCurtainDb = -15.0f;    // reduction that reaches the curtain's full depth
inline constexpr float idleBelowDb = -0.3f;       // shallower reductions read "idle"

/** How high a spectrum level is drawn: 0 at the floor (and below it), 1 at 0 dB (and above). */
inline float spectrumHeight (float db)
{
    return juce::jlimit (0.0f, 1.0f, (db - spectrumFloorDb) / -spectrumFloorDb);
}

/** The curtain's full depth in px for a plot of the given height. */
inline float curtainLength (float plotHeight)
{
    return juce::jlimit (64.0f, 140.0f, 0.3f * plotHeight);
}

/** How far down the curtain a reduction reaches: 0 for none, 1 at its full depth and beyond. */
inline float curtainDepth (float reductionDb)
{
    return juce::jlimit (0.0f, 1.0f, reductionDb / fullCurtainDb);
}

/** The palette colour's RGB with an alpha of 0 to 255. */
inline juce::Colour withAlpha (juce::Colour colour, int alpha)
{
    return colour.withAlpha ((juce::uint8) alpha);
}
} // namespace graphstyle
