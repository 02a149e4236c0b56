#pragma once

#include "family/AlwaysShowsTip.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The round "?" that switches pop-up help on and off for every plug-in of the family; filled while
    help is on. Its own tip stays visible with help off, so help can always be found again. */
class HelpButton : public juce::Button,
                   public family::AlwaysShowsTip
{
public:
    HelpButton();

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
