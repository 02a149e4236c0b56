#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace render
{
/** The normalised value `parameter` takes for `text`, read by the parameter's own text conversion
    as a host would type it: a choice's name (any case) or index, on/off, yes/no, true/false or 1/0
    for a switch, a number with an optional unit (and k for Hz) otherwise. Throws UsageError
    naming the choices or the range when the text is none of these or lies outside the range. */
float normalisedValueForText (const juce::RangedAudioParameter& parameter, const juce::String& text);

/** Throws UsageError, naming the range as --set does, when the plain `value` lies outside it. */
void checkWithinRange (const juce::RangedAudioParameter& parameter, float value);
} // namespace render
