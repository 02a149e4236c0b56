/*
 * Builds complete JUCE mouse events, with ready-made modifier sets to go with them, so that a test
 * can pass them straight to a component's mouse callbacks.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Hand-made mouse input for a component that is on no screen. */
namespace mouse
{
inline const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys middle { juce::ModifierKeys::middleButtonModifier };
inline const juce::ModifierKeys option { juce::ModifierKeys::altModifier };
inline const juce::ModifierKeys leftOption = left.withFlags (juce::ModifierKeys::altModifier);
inline const juce::ModifierKeys leftShift = left.withFlags (juce::ModifierKeys::shiftModifier);
inline const juce::ModifierKeys leftControl = left.withFlags (juce::ModifierKeys::ctrlModifier);

// The target is both the event component and the originator, so both positions are in its own
// coordinates.
inline juce::MouseEvent event (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                               juce::Point<float> downPosition, int clicks, bool dragged)
{
    // One time serves as event time and press time, so the press has zero length.
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
             0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, downPosition, now, clicks, dragged };
}
} // namespace mouse
