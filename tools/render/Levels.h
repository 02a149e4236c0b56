#pragma once

#include "render/LoudnessMeter.h"

#include "family/TruePeak.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace render
{
/** What the report says about a signal: its largest sample, its largest level between samples
    (the family's 4-times oversampled detector) and its integrated loudness. */
struct Levels
{
    float samplePeak = 0.0f;
    float truePeak = 0.0f;
    double loudness = 0.0; // LUFS; minus infinity when no block passes the gates

    /** e.g. "peak -6.02 dBFS, true peak -5.98 dBTP, -9.03 LUFS" */
    juce::String describe() const;
};

/** Measures Levels of a signal handed over piece by piece. One thread at a time. */
class LevelsMeter
{
public:
    LevelsMeter (int numChannels, double sampleRate);

    void add (const juce::AudioBuffer<float>& block);

    /** The levels of everything added, the detector's view of the last samples included. */
    Levels result() const;

private:
    std::vector<family::TruePeak> detectors; // one per channel
    LoudnessMeter loudness;
    Levels levels;
};
} // namespace render
