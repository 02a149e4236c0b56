/*
 * Gathers sample peak, true peak and loudness block by block, and formats them for the report.
 * add() keeps running maxima in levels and feeds the loudness meter; result() completes a copy, so
 * more blocks may follow it.
 */
#include "render/Levels.h"

#include <array>
#include <cmath>

namespace render
{
namespace
{
constexpr float silenceDb = -200.0f;

juce::String decibels (float gain)
{
    // Zero has no logarithm and is written as -inf; a gain of 0.5 gives -6.02, and tiny gains stop
    // at the -200 floor.
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain, silenceDb), 2) : "-inf";
}
} // namespace

juce::String Levels::describe() const
{
    const auto lufs = std::isfinite (loudness) ? juce::String (loudness, 2) : juce::String ("-inf");
    return "peak " + decibels (samplePeak) + " dBFS, true peak " + decibels (truePeak) + " dBTP, " + lufs + " LUFS";
}

LevelsMeter::LevelsMeter (int numChannels, double sampleRate)
    : detectors ((size_t) numChannels)
    , loudness (sampleRate)
{
}

void LevelsMeter::add (const juce::AudioBuffer<float>& block)
{
    const auto n = block.getNumSamples();
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        // Each channel has its own detector, so a block may not have more channels than the
        // constructor was given.
        levels.samplePeak = juce::jmax (levels.samplePeak, block.getMagnitude (ch, 0, n));
        levels.truePeak = juce::jmax (levels.truePeak, detectors[(size_t) ch].blockPeak (block.getReadPointer (ch), n));
    }
    loudness.add (block);
}

Levels LevelsMeter::result() const
{
    auto final = levels;
    // Zeros after the end let each detector show the level between the last samples.
    const std::array<float, family::TruePeak::tapsPerPhase> tail {};
    // Copies each detector, so the zeros do not enter the real signal's history.
    for (auto detector : detectors)
        final.truePeak = juce::jmax (final.truePeak, detector.blockPeak (tail.data(), (int) tail.size()));
    final.loudness = loudness.integratedLoudness();
    return final;
}
} // namespace render
