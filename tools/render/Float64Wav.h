#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace render
{
/** Reads the samples of a 64-bit float WAV file, which JUCE's reader parses but cannot convert,
    into `samples` (already sized to its channels and length). False when the data chunk is
    missing or short. */
bool readFloat64Wav (const juce::File& file, juce::AudioBuffer<float>& samples);
} // namespace render
