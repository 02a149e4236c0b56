#pragma once

#include "processor/EditHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Settings as text a person can read, mail and edit: one line per band, pass filter and section,
    each value as the parameter's own text with its unit, e.g.
        OV EQ band 2: On = On, Type = Bell, Frequency = 1000.00 Hz, Gain = 3.0 dB, Q = 1.00, ...
    Reading takes such text back, or says why it cannot: text that is not ours, a name it does not
    know, a value that is no value or lies outside its range. Message thread. */
namespace settingstext
{
/** Every setting of the A/B rule, one line per group. */
juce::String allSettings (const juce::AudioProcessor& processor);
/** One band (index 0 to 5) as a line "OV EQ band: ..." without its on switch. */
juce::String band (const juce::AudioProcessor& processor, int index);

struct Reading
{
    EditHistory::Values values; // empty when the text was refused
    juce::String problem;       // why it was refused
};

/** The values `text` (from `allSettings`, edited or not) sets. */
Reading readAll (const juce::AudioProcessor& processor, const juce::String& text);
/** The values a band line sets on band `index`, which it also switches on. */
Reading readBand (const juce::AudioProcessor& processor, const juce::String& text, int index);
} // namespace settingstext
