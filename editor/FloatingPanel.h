#pragma once

#include "family/CachedDropShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A rounded card with a soft shadow, floating over the graph. The body sits 10 px inside the bounds
    to leave room for the shadow; owners lay out their children with that margin. */
class FloatingPanel : public juce::Component
{
public:
    FloatingPanel();

    void paint (juce::Graphics& g) override;
    /** Only the card takes the mouse: a click on its shadow reaches what lies beneath. */
    bool hitTest (int x, int y) override;

    /** The card itself, without the margin its shadow takes, in the parent's coordinates. */
    juce::Rectangle<int> body() const;

    /** Drawn on the card before its children. */
    std::function<void (juce::Graphics&)> paintContent;

private:
    CachedDropShadow shadow;
};
