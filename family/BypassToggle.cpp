/*
 * Paints the switch as a pill whose fill, outline and text colour follow the toggle state.
 * Pressing changes only the outline of the off state, and hovering changes nothing.
 */
#include "family/BypassToggle.h"

#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"

namespace family
{
BypassToggle::BypassToggle()
    : juce::ToggleButton ("Bypass")
{
}

void BypassToggle::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto& p = familyPalette (*this);
    // The outline is 1.3 wide and centred on this edge, so 0.65 falls outside it; the inset of 1
    // keeps that from being clipped.
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    const auto radius = r.getHeight() / 2.0f;

    if (getToggleState())
    {
        g.setColour (p.alert);
        g.fillRoundedRectangle (r, radius);
        g.setColour (p.onAccent);
    }
    else
    {
        g.setColour (down ? p.textDim : p.line);
        g.drawRoundedRectangle (r, radius, 1.3f);
        g.setColour (p.text.withAlpha ((juce::uint8) 0xbf));
    }

    g.setFont (familyFont (13.0f, false));
    g.drawText (getButtonText(), r, juce::Justification::centred, true);
}
} // namespace family
