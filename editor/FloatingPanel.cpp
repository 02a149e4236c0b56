#include "editor/FloatingPanel.h"

#include "family/FamilyLookAndFeel.h"

#include <tuple>

namespace
{
constexpr float shadowMargin = 10.0f;
constexpr float cornerRadius = 10.0f;
constexpr int shadowRadius = 8;
const juce::Point<int> shadowOffset { 0, 2 };
} // namespace

bool FloatingPanel::ShadowKey::operator== (const ShadowKey& other) const
{
    return std::tie (width, height, colour, scale) == std::tie (other.width, other.height, other.colour, other.scale);
}

void FloatingPanel::paint (juce::Graphics& g)
{
    const auto& p = familyPalette (*this);
    const auto body = getLocalBounds().toFloat().reduced (shadowMargin);

    juce::Path card;
    card.addRoundedRectangle (body, cornerRadius);
    drawShadow (g, card, p.shadow (0.1f, 0.3f));
    g.setColour (p.surface.withAlpha ((juce::uint8) 0xbd));
    g.fillPath (card);
    g.setColour (p.textDim.withAlpha ((juce::uint8) 0x3d));
    g.strokePath (card, juce::PathStrokeType (1.0f));

    if (paintContent)
        paintContent (g);
}

void FloatingPanel::drawShadow (juce::Graphics& g, const juce::Path& card, juce::Colour colour)
{
    const ShadowKey key { getWidth(), getHeight(), colour, g.getInternalContext().getPhysicalPixelScaleFactor() };
    const auto physicalWidth = juce::roundToInt ((float) key.width * key.scale);
    const auto physicalHeight = juce::roundToInt ((float) key.height * key.scale);
    if (physicalWidth <= 0 || physicalHeight <= 0)
        return;

    if (! (key == shadowKey) || ! shadowImage.isValid())
    {
        // Drawn through the same transform as on screen, so the image holds the very pixels a
        // direct drop shadow would leave there.
        shadowImage = juce::Image (juce::Image::ARGB, physicalWidth, physicalHeight, true);
        juce::Graphics imageGraphics (shadowImage);
        imageGraphics.addTransform (juce::AffineTransform::scale (key.scale));
        juce::DropShadow (colour, shadowRadius, shadowOffset).drawForPath (imageGraphics, card);
        shadowKey = key;
    }

    g.setOpacity (1.0f);
    g.drawImageTransformed (shadowImage, juce::AffineTransform::scale ((float) key.width / (float) physicalWidth,
                                                                      (float) key.height / (float) physicalHeight));
}
