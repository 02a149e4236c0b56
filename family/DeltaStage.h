#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

namespace family
{
/** Keeps a latency-aligned copy of the (gain-adjusted) input so the output can become
    "what was removed". Audio thread only, except `attach` and `prepare`. */
class DeltaStage
{
public:
    DeltaStage();

    void attach (const juce::AudioProcessorValueTreeState& state);
    /** Sizes everything for blocks up to `maximumBlockSize`, so only a longer block allocates. */
    void prepare (int maximumBlockSize);

    /** Forgets the captured input, e.g. after a stretch in which `process` was not called. */
    void clearHistory() noexcept;

    /** Captures the input, runs `mainChain` on the whole host buffer and applies delta listening. */
    template <typename MainChain>
    void process (juce::AudioBuffer<float>& hostBuffer, int numMainChannels, int latency, MainChain&& mainChain)
    {
        const auto numSamples = hostBuffer.getNumSamples();
        if (numSamples == 0 || numMainChannels == 0 || rings[0].empty())
        {
            mainChain();
            return;
        }

        const auto deltaOn = deltaValue != nullptr && deltaValue->load (std::memory_order_relaxed) > 0.5f;
        capture (hostBuffer, numMainChannels, latency, deltaOn);
        mainChain();
        applyDelta (hostBuffer, numMainChannels, deltaOn);
    }

    /** 1 while delta listening is on, else 0; read by the I/O stage to pause gain match. */
    const float* activeFlag() const noexcept { return &active; }

private:
    static constexpr int numChannels = 2;
    static constexpr int ringLength = 16384;
    static constexpr int ringMask = ringLength - 1;
    static constexpr int maxDelay = 8192;

    /** Keeps the input's history; the delayed copy is only made when `deltaOn` will use it. */
    void capture (const juce::AudioBuffer<float>& hostBuffer, int numMainChannels, int latency, bool deltaOn);
    void applyDelta (juce::AudioBuffer<float>& hostBuffer, int numMainChannels, bool deltaOn) noexcept;

    const std::atomic<float>* deltaValue = nullptr;
    std::array<std::vector<float>, numChannels> rings;
    std::array<std::vector<float>, numChannels> delayedInput;
    int writePosition = 0;
    float active = 0.0f;
};
} // namespace family
