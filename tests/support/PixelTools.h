#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace pixeltest
{
/** Paints the component and its children over an opaque `under` colour, as the window would show it. */
inline juce::Image paint (juce::Component& component, juce::Colour under = juce::Colours::white)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (under);
    component.paintEntireComponent (g, true);
    return image;
}

/** How many pixels let what lies under the component show through: painted over black and over
    white, they differ. A component marked opaque must have none. */
inline int pixelsShowingThrough (juce::Component& component)
{
    const auto overBlack = paint (component, juce::Colours::black);
    const auto overWhite = paint (component, juce::Colours::white);
    int count = 0;
    for (int y = 0; y < overBlack.getHeight(); ++y)
        for (int x = 0; x < overBlack.getWidth(); ++x)
            if (overBlack.getPixelAt (x, y) != overWhite.getPixelAt (x, y))
                ++count;
    return count;
}

inline juce::String describe (juce::Colour c)
{
    return c.toDisplayString (true);
}

/** Whether each channel is within `tolerance` of the expected colour (anti-aliasing and blending round). */
inline ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const auto close = [tolerance] (int a, int b)
    { return std::abs (a - b) <= tolerance; };
    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()) && close (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << describe (actual) << ", expected " << describe (expected);
}

inline ::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 3)
{
    return near (image.getPixelAt (x, y), expected, tolerance) << " at (" << x << ", " << y << ")";
}

/** Counts the pixels in `area` that are within `tolerance` of `colour`. */
inline int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 6)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (image.getPixelAt (x, y), colour, tolerance))
                ++count;
    return count;
}

/** A synthesized mouse event at a position in the component's own coordinates. */
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers = {})
{
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
            &component, &component, now, position, now, 1, false};
}
} // namespace pixeltest
