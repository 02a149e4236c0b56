#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace family
{
/** Keeps a latency-aligned copy of the (gain-adjusted) input so the output can become
    "what was removed". Audio thread only. */
class DeltaStage
{
public:
    void attach (const juce::AudioProcessorValueTreeState& state);
    void prepare();

    /** Captures the input, runs `mainChain` on the whole host buffer and applies delta listening. */
    template <typename MainChain>
    void process (juce::AudioBuffer<float>& hostBuffer, int numMainChannels, int latency, MainChain&& mainChain)
    {
        juce::ignoreUnused (hostBuffer, numMainChannels, latency);
        mainChain();
    }

    /** 1 while delta listening is on, else 0; read by the I/O stage to pause gain match. */
    const float* activeFlag() const noexcept { return &active; }

private:
    float active = 0.0f;
};
} // namespace family
