#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace family
{
/** The strip's "Bypass" switch: a red pill when on, so a bypassed plug-in is obvious at a glance. */
class BypassToggle : public juce::ToggleButton
{
public:
    BypassToggle();

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
} // namespace family
