#pragma once

#include "family/FamilyPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The family's flat, rounded look in a light or a dark variant. Starts light; the owner switches it
    with setDark when the theme changes and then repaints. */
class FamilyLookAndFeel : public juce::LookAndFeel_V4
{
public:
    FamilyLookAndFeel();

    /** Switches the palette and the JUCE colour IDs that depend on it (menus included); does not repaint. */
    void setDark (bool shouldBeDark);

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
    juce::Font getLabelFont (juce::Label& label) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider& slider) override;

    FamilyPalette palette;
    bool dark = false;
};

/** The palette of the FamilyLookAndFeel the component is drawn with, or the light palette under any other look. */
const FamilyPalette& familyPalette (const juce::Component& component);

namespace family
{
/** Stops every button under `root` from taking the keyboard focus, so the window's keys stay with the host. */
void noKeysOnButtons (juce::Component& root);
} // namespace family
