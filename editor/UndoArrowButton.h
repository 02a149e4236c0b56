#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A small hooked arrow pointing back (undo) or, mirrored, forward (redo); the owner installs its
    click action and dims it when there is nothing to do. */
class UndoArrowButton : public juce::Button
{
public:
    UndoArrowButton (const juce::String& name, bool pointsForward);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    bool forward;
};
