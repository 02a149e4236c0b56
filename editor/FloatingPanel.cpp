/*
 * Draws a rounded, translucent card with a soft shadow inside a transparent margin, and keeps that
 * margin out of mouse hits and of body().
 */
#include "editor/FloatingPanel.h"

#include "family/FamilyLookAndFeel.h"

namespace
{
// Has to hold the shadow: its radius of 8 plus the offset of 2 downwards makes 10.
constexpr float shadowMargin = 10.0f;
constexpr float cornerRadius = 10.0f;
constexpr int shadowRadius = 8;
const juce::Point<int> shadowOffset { 0, 2 };
} // namespace

FloatingPanel::FloatingPanel()
    : shadow (shadowRadius, shadowOffset)
{
}

juce::Rectangle<int> FloatingPanel::body() const
{
    return getBounds().reduced ((int) shadowMargin);
}

bool FloatingPanel::hitTest (int x, int y)
{
    // Clicks on the margin go to whatever lies behind the panel.
    return getLocalBounds().reduced ((int) shadowMargin).contains (x, y);
}

void FloatingPanel::paint (juce::Graphics& g)
{
    const auto& p = familyPalette (*this);
    juce::Path card;
    card.addRoundedRectangle (getLocalBounds().toFloat().reduced (shadowMargin), cornerRadius);
    shadow.draw (g, card, p.shadow (0.1f, 0.3f));
    g.setColour (p.surface.withAlpha ((juce::uint8) 0xbd));
    g.fillPath (card);
    g.setColour (p.textDim.withAlpha ((juce::uint8) 0x3d));
    g.strokePath (card, juce::PathStrokeType (1.0f));

    if (paintContent)
        paintContent (g);
}
