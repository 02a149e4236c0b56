#include "render/Levels.h"

#include "render/LoudnessMeter.h"

#include "family/TruePeak.h"

#include <array>
#include <cmath>

namespace render
{
namespace
{
constexpr float silenceDb = -200.0f;

juce::String decibels (float gain)
{
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain, silenceDb), 2) : "-inf";
}

float truePeakOf (const float* samples, int numSamples)
{
    family::TruePeak detector;
    // Zeros after the end let the filter show the level between the last samples.
    const std::array<float, family::TruePeak::tapsPerPhase> tail {};
    return juce::jmax (detector.blockPeak (samples, numSamples), detector.blockPeak (tail.data(), (int) tail.size()));
}
} // namespace

Levels Levels::of (const juce::AudioBuffer<float>& samples, double sampleRate)
{
    Levels levels;
    for (int ch = 0; ch < samples.getNumChannels(); ++ch)
    {
        levels.samplePeak = juce::jmax (levels.samplePeak, samples.getMagnitude (ch, 0, samples.getNumSamples()));
        levels.truePeak = juce::jmax (levels.truePeak, truePeakOf (samples.getReadPointer (ch), samples.getNumSamples()));
    }

    LoudnessMeter meter (sampleRate);
    meter.add (samples);
    levels.loudness = meter.integratedLoudness();
    return levels;
}

juce::String Levels::describe() const
{
    const auto lufs = std::isfinite (loudness) ? juce::String (loudness, 2) : juce::String ("-inf");
    return "peak " + decibels (samplePeak) + " dBFS, true peak " + decibels (truePeak) + " dBTP, " + lufs + " LUFS";
}
} // namespace render
