#pragma once

#include <juce_graphics/juce_graphics.h>

/** Drawing constants the graph's curves, lines and painters share. */
namespace graphstyle
{
inline constexpr float curveSpacing = 1.5f; // px between response curve points

/** The palette colour's RGB with an alpha of 0 to 255. */
inline juce::Colour withAlpha (juce::Colour colour, int alpha)
{
    return colour.withAlpha ((juce::uint8) alpha);
}
} // namespace graphstyle
