/*
 * Flips the family-wide help flag on a click and draws a "?" in a circle whose look is read from
 * that flag at each paint, so the button keeps no on/off state of its own.
 */
#include "editor/HelpButton.h"

#include "family/FamilyFont.h"
#include "family/FamilyLookAndFeel.h"
#include "family/SettingsFiles.h"

namespace
{
constexpr float iconSize = 18.0f;
}

HelpButton::HelpButton()
    : juce::Button ("help")
{
    onClick = [this]
    {
        family::setHelpOn (! family::helpOn());
        repaint();
    };
}

void HelpButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = familyPalette (*this);
    const juce::Point<float> corner{((float) getWidth() - iconSize) / 2.0f, ((float) getHeight() - iconSize) / 2.0f};

    if (family::helpOn())
    {
        g.setColour (p.accent);
        g.fillEllipse (corner.x, corner.y, iconSize, iconSize);
        g.setColour (p.onAccent);
    }
    else
    {
        g.setColour (highlighted || down ? p.text : p.textDim);
        // The 1.5 px stroke is centred on its path, so the 0.75 px inset keeps its outer edge on
        // the circle the filled state covers.
        g.drawEllipse (corner.x + 0.75f, corner.y + 0.75f, iconSize - 1.5f, iconSize - 1.5f, 1.5f);
    }

    g.setFont (familyFont (13.0f, false));
    g.drawText ("?", juce::Rectangle<float> (iconSize, iconSize).withPosition (corner).toNearestInt(), juce::Justification::centred, true);
}
