#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A rounded card with a soft shadow, floating over the graph. The body sits 10 px inside the bounds
    to leave room for the shadow; owners lay out their children with that margin. */
class FloatingPanel : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

    /** Drawn on the card before its children. */
    std::function<void (juce::Graphics&)> paintContent;
};
