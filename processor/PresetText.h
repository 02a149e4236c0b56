#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <vector>

namespace presets
{
/** A preset's settings: the value of every parameter of the processor in its own units (Hz, dB,
    choice index, 0 or 1), in the processor's parameter order. */
using Values = std::vector<float>;

/** The settings a preset holds, or why it cannot be used. */
struct Reading
{
    Values values;
    juce::String problem; // empty when the values can be used

    bool usable() const noexcept { return problem.isEmpty(); }
};

/** Reads a preset: the saved state's own XML (root "STATE", one "PARAM" child with "id" and "value"
    per parameter), through the same strict guard as a host's state. A parameter it does not mention
    takes its default, as in a state load. Refused, with the reason: text the guard refuses, another
    root, no known parameter, a parameter given twice, and a value that is not a finite number or
    lies outside its parameter's range (a preset is written by us; a value we never write means the
    file is not what it claims to be). */
Reading readPresetText (const char* text, std::size_t numBytes, const juce::AudioProcessor& processor);

/** A preset file: a regular file of at most `maxPresetFileBytes`, read as above. */
Reading readPresetFile (const juce::File& file, const juce::AudioProcessor& processor);

/** Far more than the 95 parameters' few kilobytes; a larger file is refused before it is read. */
inline constexpr std::size_t maxPresetFileBytes = 1 << 20;

/** The XML of a preset with these values, as a saved state writes it (one line per parameter). */
juce::String presetText (const Values& values, const juce::AudioProcessor& processor);
} // namespace presets
