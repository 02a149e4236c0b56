#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A gain read-out: a plus sign above 0.04 dB, one decimal, " dB" (3 reads "+3.0 dB"). */
juce::String gainText (double db);

/** Typed text read as a number after dropping every character not in `allowed` (so "1.2 kHz" reads 1.2). */
double typedValue (const juce::String& text, const char* allowed);

/** Gives the slider the parameter's range and skew, so it turns like the host's control for the
    same parameter and keeps its centre value, but snaps to the editor's own `step`. */
void useRangeOf (juce::Slider& s, const juce::RangedAudioParameter& p, double step);
