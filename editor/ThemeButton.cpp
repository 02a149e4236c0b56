/*
 * Draws a ring with its right half filled, centred in the button at a fixed 16-pixel size;
 * hovering or pressing only brightens the colour.
 */
#include "editor/ThemeButton.h"

#include "family/FamilyLookAndFeel.h"

namespace
{
constexpr float iconSize = 16.0f;
}

ThemeButton::ThemeButton()
    : juce::Button ("theme")
{
}

void ThemeButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = familyPalette (*this);
    const juce::Point<float> corner{((float) getWidth() - iconSize) / 2.0f, ((float) getHeight() - iconSize) / 2.0f};

    g.setColour (highlighted || down ? p.text : p.textDim);
    g.drawEllipse (corner.x + 0.75f, corner.y + 0.75f, iconSize - 1.5f, iconSize - 1.5f, 1.5f);

    juce::Path rightHalf;
    // JUCE measures angles clockwise from twelve o'clock, so 0 to pi covers the right half. The
    // 2.5 inset leaves 1 pixel clear inside the 1.5-wide ring.
    rightHalf.addPieSegment (corner.x + 2.5f, corner.y + 2.5f, iconSize - 5.0f, iconSize - 5.0f,
                             0.0f, juce::MathConstants<float>::pi, 0.0f);
    g.fillPath (rightHalf);
}
