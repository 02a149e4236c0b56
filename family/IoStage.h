#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace family
{
/** Input gain, gain match, output gain, latency-aligned bypass and the two meter taps around a
    plug-in's own processing. Audio thread only, except the atomics noted. */
class IoStage
{
public:
    /** Keeps the tree's raw values of "inGain", `outputId`, "gainMatch" and "bypass", and the delta
        stage's active flag (gain match pauses while it is set). */
    void attach (const juce::AudioProcessorValueTreeState& state, const char* outputId, const float* deltaActive);

    void prepare (double sampleRate);

    /** Writes the incoming main-bus samples, before any gain, into the dry delay lines. */
    void writeDry (const juce::AudioBuffer<float>& mainBus) noexcept;

    /** When fully bypassed, turns the block into the dry signal delayed by `latency` and returns true. */
    bool processBypassed (juce::AudioBuffer<float>& mainBus, int latency) noexcept;

    void processInput (juce::AudioBuffer<float>& mainBus) noexcept;
    void processOutput (juce::AudioBuffer<float>& mainBus, int latency) noexcept;

    std::atomic<bool> truePeak { false }; // written by the message thread, read by the meters

private:
    double sampleRate = 44100.0;
};
} // namespace family
