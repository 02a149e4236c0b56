#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The round half-filled icon that switches light and dark; the editor installs its click action. */
class ThemeButton : public juce::Button
{
public:
    ThemeButton();

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
