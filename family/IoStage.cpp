#include "family/IoStage.h"

#include <cmath>

namespace family
{
namespace
{
constexpr float unityTolerance = 1.0e-6f;
constexpr float silentGainDb = -100.0f;
constexpr double fadeSeconds = 0.008;
constexpr float fadeEndTolerance = 1.0e-5f; // far below one step, so rounding cannot add a sample to the fade

bool isOn (const std::atomic<float>* value) noexcept
{
    return value != nullptr && value->load (std::memory_order_relaxed) > 0.5f;
}

float linearGain (float dB) noexcept
{
    return dB <= silentGainDb ? 0.0f : std::pow (10.0f, dB / 20.0f);
}

float linearGain (const std::atomic<float>* dB) noexcept
{
    return dB == nullptr ? 1.0f : linearGain (dB->load (std::memory_order_relaxed));
}

/** Spreads a gain change linearly over the block on every channel; returns the gain now applied. */
float rampGain (juce::AudioBuffer<float>& buffer, float from, float to) noexcept
{
    if (std::abs (from - 1.0f) <= unityTolerance && std::abs (to - 1.0f) <= unityTolerance)
        return 1.0f;

    const auto numSamples = buffer.getNumSamples();
    const auto step = (to - from) / (float) std::max (numSamples, 1);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            data[i] *= from + (float) i * step;
    }

    return to;
}

/** Mixes `other` times `otherGain` (silence when null) into the first two channels by `position`,
    which moves towards `target` by at most `maxStep` a sample from sample `from` on. */
void crossfade (juce::AudioBuffer<float>& buffer, const float* const* other, float otherGain, float& position, float target,
                float maxStep, int from) noexcept
{
    const auto numChannels = std::min (buffer.getNumChannels(), DryLine::numChannels);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        if (i >= from)
        {
            // Done fading out: the rest of the block is the buffer itself.
            if (position == 0.0f && target == 0.0f)
                return;
            position += juce::jlimit (-maxStep, maxStep, target - position);
            if (std::abs (target - position) < fadeEndTolerance)
                position = target;
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& sample = buffer.getWritePointer (ch)[i];
            const auto mixedIn = other != nullptr ? other[ch][i] * otherGain : 0.0f;
            // Written as a step towards the other signal, so where both are the same (a neutral path
            // fading to its own dry signal) the output is exactly that signal.
            sample = position == 1.0f ? mixedIn : sample + (mixedIn - sample) * position;
        }
    }
}
} // namespace

void IoStage::attach (const juce::AudioProcessorValueTreeState& state, const char* outputId, const float* deltaActiveFlag)
{
    inGainValue = state.getRawParameterValue ("inGain");
    outGainValue = state.getRawParameterValue (outputId);
    gainMatchValue = state.getRawParameterValue ("gainMatch");
    bypassValue = state.getRawParameterValue ("bypass");
    deltaActive = deltaActiveFlag;
}

void IoStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    dryLine.clear();
    bypassPosition = isOn (bypassValue) ? 1.0f : 0.0f;
    fillPosition = 0.0f;

    match.prepare (sampleRate);
    appliedInputGain = linearGain (inGainValue);
    appliedOutputGain = linearGain (outGainValue);
    publishedMatchLevel.store (0.0f);
}

void IoStage::writeDry (const juce::AudioBuffer<float>& mainBus) noexcept
{
    dryLine.write (mainBus);
}

bool IoStage::processBypassed (juce::AudioBuffer<float>& mainBus, int delay) noexcept
{
    if (! isOn (bypassValue) || bypassPosition < 1.0f)
        return false;

    const auto* const* dry = dryLine.delayed (delay);
    for (int ch = 0; ch < std::min (mainBus.getNumChannels(), DryLine::numChannels); ++ch)
        mainBus.copyFrom (ch, 0, dry[ch], mainBus.getNumSamples());

    feedMeter (inputTap, mainBus);
    feedMeter (outputTap, mainBus);
    publishedMatchLevel.store (0.0f, std::memory_order_relaxed);
    return true;
}

void IoStage::processInput (juce::AudioBuffer<float>& mainBus) noexcept
{
    const auto inputGain = linearGain (inGainValue);

    if (appliedInputGain > unityTolerance && std::abs (inputGain - appliedInputGain) > unityTolerance)
        match.inputGainChanged ((double) inputGain / (double) appliedInputGain);

    appliedInputGain = rampGain (mainBus, appliedInputGain, inputGain);
    feedMeter (inputTap, mainBus);
}

bool IoStage::deltaListening() const noexcept
{
    return deltaActive != nullptr && *deltaActive > 0.5f;
}

bool IoStage::matchInEffect() const noexcept
{
    return isOn (gainMatchValue) && ! deltaListening();
}

float IoStage::fadeStep() const noexcept
{
    return (float) (1.0 / (sampleRate * fadeSeconds));
}

void IoStage::processOutput (juce::AudioBuffer<float>& mainBus, int delay, int validFrom) noexcept
{
    const auto* const* dry = dryLine.delayed (delay);
    const auto inEffect = matchInEffect();
    // The delta signal is only what was removed: matching to it would push the level to its limit
    // and burst out when delta ends, so the match holds meanwhile.
    match.process (dry, mainBus, validFrom, inEffect, deltaListening());
    appliedOutputGain = rampGain (mainBus, appliedOutputGain, linearGain (outGainValue));

    // The stand-in sounds as the path would with neutral processing: In unless the match undoes it,
    // then Out. A neutral path's delta is silence.
    if (validFrom > 0)
        fillPosition = 1.0f;
    if (fillPosition > 0.0f)
        crossfade (mainBus, deltaListening() ? nullptr : dry, appliedOutputGain * (inEffect ? 1.0f : appliedInputGain),
                   fillPosition, 0.0f, fadeStep(), validFrom);

    const auto bypassOn = isOn (bypassValue);
    if (bypassOn || bypassPosition > 0.0f)
        crossfade (mainBus, dry, 1.0f, bypassPosition, bypassOn ? 1.0f : 0.0f, fadeStep(), 0);

    feedMeter (outputTap, mainBus);
    publishedMatchLevel.store (inEffect ? match.levelDb() : 0.0f, std::memory_order_relaxed);
}

void IoStage::feedMeter (MeterTap& tap, const juce::AudioBuffer<float>& buffer) noexcept
{
    tap.feed (buffer, truePeak.load (std::memory_order_relaxed));
}
} // namespace family
