#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace family
{
/** Remembers which component the mouse is holding, so the editor can leave a dragged control alone
    while syncing the others to their parameters. Listen to the editor and all its children. */
class HoldTracker : public juce::MouseListener
{
public:
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The component where the current press began, or null when the mouse is up or it has gone. */
    juce::Component* held() const noexcept { return holding.getComponent(); }

private:
    juce::Component::SafePointer<juce::Component> holding;
};
} // namespace family
