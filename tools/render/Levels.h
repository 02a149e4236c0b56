#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace render
{
/** What the report says about a signal: its largest sample, its largest level between samples
    (the family's 4-times oversampled detector) and its integrated loudness. */
struct Levels
{
    float samplePeak = 0.0f;
    float truePeak = 0.0f;
    double loudness = 0.0; // LUFS; minus infinity when no block passes the gates

    static Levels of (const juce::AudioBuffer<float>& samples, double sampleRate);

    /** e.g. "peak -6.02 dBFS, true peak -5.98 dBTP, -9.03 LUFS" */
    juce::String describe() const;
};
} // namespace render
