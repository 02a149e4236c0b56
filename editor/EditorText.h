#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A gain read-out: a plus sign above 0.04 dB, one decimal, " dB" (3 reads "+3.0 dB"). */
juce::String gainText (double db);

/** Typed text read by the parameter's own conversion (its unit, for Hz also a k: "2.5k", "1.30 kHz"),
    after `shownPrefix` when it starts with it (a knob showing "Q 1.00" is edited as shown). Text that
    is no number gives `current`. */
double typedValue (const juce::String& text, const juce::String& shownPrefix, const juce::RangedAudioParameter& parameter, double current);

/** Gives the slider the parameter's range and skew, so it turns like the host's control for the
    same parameter and keeps its centre value, but snaps to the editor's own `step`. */
void useRangeOf (juce::Slider& s, const juce::RangedAudioParameter& p, double step);
