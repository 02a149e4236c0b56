/*
 * Keeps the component a press began on until the mouse is released.
 */
#include "family/HoldTracker.h"

namespace family
{
void HoldTracker::mouseDown (const juce::MouseEvent& e)
{
    holding = e.originalComponent;
}

void HoldTracker::mouseUp (const juce::MouseEvent&)
{
    holding = nullptr;
}
} // namespace family
