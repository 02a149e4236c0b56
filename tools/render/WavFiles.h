#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace render
{
struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 48000.0;
};

/** Reads a mono or stereo WAV file; throws UsageError naming the problem. */
Audio readWav (const juce::File& file, const char* role);

/** Writes 32-bit float WAV through a temporary file, so a failure never leaves a partial output. */
void writeWav (const juce::File& file, const Audio& audio);
} // namespace render
