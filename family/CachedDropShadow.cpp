/*
 * Renders a shape's blurred shadow into an image at physical resolution and reuses it while the
 * key matches. Each draw works out the padded whole-pixel area, builds a key from it, blurs again
 * only if the key differs or no image exists yet, then places the image at the area's origin.
 */
#include "family/CachedDropShadow.h"

#include <tuple>

CachedDropShadow::CachedDropShadow (int blurRadius, juce::Point<int> shadowOffset)
    : radius (blurRadius)
    , offset (shadowOffset)
{
}

bool CachedDropShadow::Key::operator== (const Key& other) const
{
    return std::tie (area, shapeOffset, colour, scale) == std::tie (other.area, other.shapeOffset, other.colour, other.scale);
}

void CachedDropShadow::draw (juce::Graphics& g, const juce::Path& shape, juce::Colour colour)
{
    // The image starts on a whole pixel, far enough out for the blur and the offset.
    const auto margin = radius + juce::jmax (std::abs (offset.x), std::abs (offset.y));
    const auto bounds = shape.getBounds();
    const auto origin = juce::Point<int> ((int) std::floor (bounds.getX()), (int) std::floor (bounds.getY())) - juce::Point<int> (margin, margin);
    const auto area = juce::Rectangle<int>::leftTopRightBottom (origin.x, origin.y, (int) std::ceil (bounds.getRight()) + margin,
                                                                (int) std::ceil (bounds.getBottom()) + margin);
    // Position is kept only as the fraction within a pixel. With a margin of 6, a shape at x =
    // 10.25 gets origin 4 and offset 6.25; moved to 11.25 it gets origin 5 and the same offset, so
    // the image is reused.
    const Key now { area.withZeroOrigin(), bounds.getPosition() - origin.toFloat(), colour,
                    g.getInternalContext().getPhysicalPixelScaleFactor() };
    const auto physicalWidth = juce::roundToInt ((float) area.getWidth() * now.scale);
    const auto physicalHeight = juce::roundToInt ((float) area.getHeight() * now.scale);
    // An empty area could give no valid image, and the final scale divides by these sizes.
    if (physicalWidth <= 0 || physicalHeight <= 0)
        return;

    if (! (now == key) || ! image.isValid())
    {
        // Drawn through the same scale as on screen, so the image holds the very pixels a direct
        // drop shadow would leave there.
        image = juce::Image (juce::Image::ARGB, physicalWidth, physicalHeight, true);
        juce::Graphics imageGraphics (image);
        imageGraphics.addTransform (juce::AffineTransform::scale (now.scale));
        auto placed = shape;
        placed.applyTransform (juce::AffineTransform::translation (-origin.toFloat()));
        juce::DropShadow (colour, radius, offset).drawForPath (imageGraphics, placed);
        key = now;
        ++blurCount;
    }

    // Image drawing takes on the context's current opacity; the shadow's own alpha is already in
    // the image.
    g.setOpacity (1.0f);
    // Scales by the rounded size, not by 1 / scale: 33 logical pixels at 1.25 become 41 physical
    // ones, and 33 / 41 makes the image cover exactly 33 again.
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) area.getWidth() / (float) physicalWidth,
                                                                 (float) area.getHeight() / (float) physicalHeight)
                                       .translated (origin.toFloat()));
}
