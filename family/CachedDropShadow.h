#pragma once

#include <juce_graphics/juce_graphics.h>

/** A drop shadow for a shape, blurred once and then drawn as an image for as long as the shape's
    size, its place within a pixel, the colour and the display scale stay the same. A shape that
    only moves by whole pixels is not blurred again. Blurring costs far more than drawing an image,
    and whatever floats over the animated graph is painted with every frame under it. */
class CachedDropShadow
{
public:
    CachedDropShadow (int radius, juce::Point<int> offset);

    void draw (juce::Graphics& g, const juce::Path& shape, juce::Colour colour);

    /** How many times the shadow has been blurred so far. */
    int blurs() const noexcept { return blurCount; }

private:
    struct Key
    {
        juce::Rectangle<int> area; // the image's size, and the shape's bounds within it
        juce::Point<float> shapeOffset;
        juce::Colour colour;
        float scale = 0.0f; // physical pixels per logical pixel

        bool operator== (const Key& other) const;
    };

    const int radius;
    const juce::Point<int> offset;
    juce::Image image;
    Key key;
    int blurCount = 0;
};
