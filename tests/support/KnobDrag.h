#pragma once

#include "tests/support/PixelTools.h"

#include <functional>

/** Drags a rotary knob vertically with synthesized mouse events, as a hand does: down at `from`,
    two moves of `step` pixels each, up where it stopped. A negative step (upwards) turns it up.
    `after` is told each event's name ("down", "drag", "up") once the knob has handled it. */
inline void dragKnob (juce::Slider& knob, juce::Point<float> from, float step,
                      const std::function<void (const char*)>& after = [] (const char*) {})
{
    const auto to = from.translated (0.0f, 2.0f * step);
    knob.mouseDown (pixeltest::mouseAt (knob, from));
    after ("down");
    knob.mouseDrag (pixeltest::mouseAt (knob, from.translated (0.0f, step)));
    after ("drag");
    knob.mouseDrag (pixeltest::mouseAt (knob, to));
    after ("drag");
    knob.mouseUp (pixeltest::mouseAt (knob, to));
    after ("up");
}

/** The step that moves a knob away from the end it sits at: up unless it is at its top. */
inline float stepAwayFromTheEnd (const juce::Slider& knob, float pixels)
{
    return knob.getValue() < knob.getMaximum() ? -pixels : pixels;
}
