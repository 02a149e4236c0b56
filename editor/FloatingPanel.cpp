#include "editor/FloatingPanel.h"

#include "family/FamilyLookAndFeel.h"

namespace
{
constexpr float shadowMargin = 10.0f;
constexpr float cornerRadius = 10.0f;
} // namespace

void FloatingPanel::paint (juce::Graphics& g)
{
    const auto& p = familyPalette (*this);
    const auto body = getLocalBounds().toFloat().reduced (shadowMargin);

    juce::Path card;
    card.addRoundedRectangle (body, cornerRadius);
    juce::DropShadow (p.shadow (0.1f, 0.3f), 8, {0, 2}).drawForPath (g, card);
    g.setColour (p.surface.withAlpha ((juce::uint8) 0xbd));
    g.fillPath (card);
    g.setColour (p.textDim.withAlpha ((juce::uint8) 0x3d));
    g.strokePath (card, juce::PathStrokeType (1.0f));

    if (paintContent)
        paintContent (g);
}
