/*
 * Draws a run of pills through one CachedDropShadow that lives across all the steps, and after
 * each step checks how far its blur counter moved and how far its pixels are from those of a
 * juce::DropShadow made anew. Both pictures come from the same helper at the same scale, so the
 * shadow is their one difference. A step's expected count depends on what the step before left in
 * the cache, so the order of the steps matters.
 */
#include "family/CachedDropShadow.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr int radius = 8;
const juce::Point<int> offset { 0, 2 };
constexpr int canvasWidth = 200, canvasHeight = 120;

juce::Image paintAtScale (float scale, const std::function<void (juce::Graphics&)>& painter)
{
    // The image is sized in physical pixels and the scale is applied as a transform, so painters
    // keep using logical coordinates. At scale 2 the 200 x 120 canvas becomes 400 x 240 pixels.
    juce::Image image (juce::Image::ARGB, juce::roundToInt (canvasWidth * scale), juce::roundToInt (canvasHeight * scale), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.addTransform (juce::AffineTransform::scale (scale));
    painter (g);
    return image;
}

int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = a.getPixelAt (x, y), cb = b.getPixelAt (x, y);
            // The 8-bit channels are promoted to int before subtracting, so 3 - 5 gives -2 and not
            // 254.
            for (const auto difference : { ca.getRed() - cb.getRed(), ca.getGreen() - cb.getGreen(), ca.getBlue() - cb.getBlue(), ca.getAlpha() - cb.getAlpha() })
                largest = juce::jmax (largest, std::abs (difference));
        }
    return largest;
}
} // namespace

// A pill like the node tool strip's, drawn frame after frame: it is blurred again only when its size,
// its place within a pixel, its colour or the display scale changed, and always looks like a fresh blur.
TEST (CachedDropShadow, BlursOnlyWhenWhatItLooksLikeChangesAndMatchesAFreshBlur)
{
    struct Step
    {
        const char* what;
        juce::Rectangle<float> shape;
        juce::Colour colour;
        float scale;
        bool blurs;
    };
    const auto grey = juce::Colours::black.withAlpha (0.12f), red = juce::Colours::darkred.withAlpha (0.3f);
    const Step steps[] {
        { "first frame", { 40.0f, 30.0f, 96.0f, 28.0f }, grey, 1.0f, true },
        { "the same frame again", { 40.0f, 30.0f, 96.0f, 28.0f }, grey, 1.0f, false },
        { "moved by whole pixels", { 57.0f, 41.0f, 96.0f, 28.0f }, grey, 1.0f, false },
        { "moved by half a pixel", { 57.5f, 41.0f, 96.0f, 28.0f }, grey, 1.0f, true },
        { "wider", { 57.5f, 41.0f, 120.0f, 28.0f }, grey, 1.0f, true },
        { "another colour", { 57.5f, 41.0f, 120.0f, 28.0f }, red, 1.0f, true },
        { "twice the scale", { 57.5f, 41.0f, 120.0f, 28.0f }, red, 2.0f, true },
        { "the same at twice the scale", { 57.5f, 41.0f, 120.0f, 28.0f }, red, 2.0f, false },
    };

    CachedDropShadow shadow (radius, offset);
    for (const auto& step : steps)
    {
        juce::Path pill;
        pill.addRoundedRectangle (step.shape, step.shape.getHeight() / 2.0f);
        // The counter runs on over the whole sequence, so each step is judged by its increase.
        const auto before = shadow.blurs();
        const auto kept = paintAtScale (step.scale, [&] (juce::Graphics& g) { shadow.draw (g, pill, step.colour); });
        EXPECT_EQ (shadow.blurs() - before, step.blurs ? 1 : 0) << step.what;
        const auto fresh = paintAtScale (step.scale, [&] (juce::Graphics& g) { juce::DropShadow (step.colour, radius, offset).drawForPath (g, pill); });
        EXPECT_LE (largestChannelDifference (kept, fresh), 2) << step.what;
    }
}
