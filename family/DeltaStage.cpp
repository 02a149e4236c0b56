/*
 * Turns the output into the difference between the delayed input and the processed signal. For
 * each block, process first captures the input into a ring per channel, then runs the main chain
 * in place, then subtracts; the capture must come first because the chain overwrites the same
 * buffer. The ring is fed even while delta is off, so the history is already there when it is
 * switched on.
 */
#include "family/DeltaStage.h"

#include "family/RingCopy.h"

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
    // The rings stay empty until here, and process runs only the main chain while they are.
    for (auto& ring : rings)
        ring.assign ((size_t) ringLength, 0.0f);
    // Never shrinks, so the maxDelay samples from the constructor remain the least capacity.
    for (auto& buffer : delayedInput)
        buffer.resize (std::max (buffer.size(), (size_t) maximumBlockSize), 0.0f);
    writePosition = 0;
}

void DeltaStage::clearHistory() noexcept
{
    // The write position can stay where it is, since a silent ring reads the same from anywhere.
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
}

void DeltaStage::capture (const juce::AudioBuffer<float>& hostBuffer, int numMainChannels, int latency, bool deltaOn)
{
    const auto numSamples = hostBuffer.getNumSamples();

    // Only a block longer than the host promised grows these, on the audio thread.
    if ((size_t) numSamples > delayedInput[0].size())
        for (auto& buffer : delayedInput)
            buffer.resize ((size_t) numSamples, 0.0f);

    const auto delay = juce::jlimit (0, maxDelay, latency);
    // Each part is written before it is read, so a latency of 0 gives the undelayed input; parts of
    // at most ringLength - maxDelay never overwrite the older samples they read.
    constexpr int longestPart = ringLength - maxDelay;

    // A block of 20000 samples runs as parts of 8192, 8192 and 3616.
    for (int start = 0; start < numSamples; start += longestPart)
    {
        const auto length = std::min (longestPart, numSamples - start);

        for (int ch = 0; ch < std::min (numMainChannels, numChannels); ++ch)
        {
            auto* ringData = rings[(size_t) ch].data();
            ring::write (ringData, ringLength, writePosition, hostBuffer.getReadPointer (ch, start), length);
            if (deltaOn)
                ring::read (delayedInput[(size_t) ch].data() + start, ringData, ringLength, writePosition - delay, length);
        }

        // Masking wraps only because ringLength is a power of two: 16000 + 1000 gives 616.
        writePosition = (writePosition + length) & ringMask;
    }
}

void DeltaStage::applyDelta (juce::AudioBuffer<float>& hostBuffer, int numMainChannels, bool deltaOn) noexcept
{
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

    // Set after the main chain has run, so a reader inside the chain still sees the previous
    // block's state.
    active = deltaOn ? 1.0f : 0.0f;
}
} // namespace family
