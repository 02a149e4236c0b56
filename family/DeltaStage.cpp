#include "family/DeltaStage.h"

namespace family
{
DeltaStage::DeltaStage()
{
    for (auto& buffer : delayedInput)
        buffer.assign ((size_t) maxDelay, 0.0f);
}

void DeltaStage::attach (const juce::AudioProcessorValueTreeState& state)
{
    deltaValue = state.getRawParameterValue ("delta");
}

void DeltaStage::prepare (int maximumBlockSize)
{
    for (auto& ring : rings)
        ring.assign ((size_t) ringLength, 0.0f);
    for (auto& buffer : delayedInput)
        buffer.resize (std::max (buffer.size(), (size_t) maximumBlockSize), 0.0f);
    writePosition = 0;
}

void DeltaStage::clearHistory() noexcept
{
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
}

void DeltaStage::capture (const juce::AudioBuffer<float>& hostBuffer, int numMainChannels, int latency)
{
    const auto numSamples = hostBuffer.getNumSamples();

    // Only a block longer than the host promised grows these, on the audio thread.
    if ((size_t) numSamples > delayedInput[0].size())
        for (auto& buffer : delayedInput)
            buffer.resize ((size_t) numSamples, 0.0f);

    const auto delay = juce::jlimit (0, maxDelay, latency);

    for (int ch = 0; ch < std::min (numMainChannels, numChannels); ++ch)
    {
        const auto* input = hostBuffer.getReadPointer (ch);
        auto* ring = rings[(size_t) ch].data();
        auto* delayed = delayedInput[(size_t) ch].data();

        // Writing before reading makes a latency of 0 give the undelayed input.
        for (int i = 0; i < numSamples; ++i)
        {
            ring[(writePosition + i) & ringMask] = input[i];
            delayed[i] = ring[(writePosition + i - delay) & ringMask];
        }
    }

    writePosition = (writePosition + numSamples) & ringMask;
}

void DeltaStage::applyDelta (juce::AudioBuffer<float>& hostBuffer, int numMainChannels) noexcept
{
    const auto deltaOn = deltaValue != nullptr && deltaValue->load (std::memory_order_relaxed) > 0.5f;

    if (deltaOn)
    {
        for (int ch = 0; ch < std::min (numMainChannels, numChannels); ++ch)
        {
            auto* output = hostBuffer.getWritePointer (ch);
            const auto* delayed = delayedInput[(size_t) ch].data();
            for (int i = 0; i < hostBuffer.getNumSamples(); ++i)
                output[i] = delayed[i] - output[i];
        }
    }

    active = deltaOn ? 1.0f : 0.0f;
}
} // namespace family
