#include "family/IoStage.h"

#include <cmath>

namespace family
{
namespace
{
constexpr float unityTolerance = 1.0e-6f;
constexpr float silentGainDb = -100.0f;
constexpr double silenceFloor = 1.0e-7;  // K-weighted input power below which the match holds
constexpr double powerFloor = 1.0e-12;
constexpr float matchLimitDb = 24.0f;
constexpr double powerTimeConstantsPerSecond = 1.0;
constexpr double matchTimeConstantsPerSecond = 4.0;
constexpr double bypassFadeSeconds = 0.008;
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
} // namespace

IoStage::IoStage()
{
    for (auto& line : dry)
        line.assign ((size_t) dryLength, 0.0f);
}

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

    for (auto& line : dry)
        std::fill (line.begin(), line.end(), 0.0f);
    dryWritePosition = 0;
    dryBlockStart = 0;
    bypassPosition = isOn (bypassValue) ? 1.0f : 0.0f;

    inputWeigher.reset();
    outputWeigher.reset();
    smoothedInputPower = 0.0;
    smoothedOutputPower = 0.0;
    matchPrimed = false;
    matchLevel = 0.0f;
    appliedInputGain = linearGain (inGainValue);
    appliedOutputGain = linearGain (outGainValue);
    publishedMatchLevel.store (0.0f);
}

void IoStage::writeDry (const juce::AudioBuffer<float>& mainBus) noexcept
{
    const auto numChannels = std::min (mainBus.getNumChannels(), numDryChannels);
    const auto numSamples = mainBus.getNumSamples();
    dryBlockStart = dryWritePosition;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* input = mainBus.getReadPointer (ch);
        auto* line = dry[(size_t) ch].data();
        for (int i = 0; i < numSamples; ++i)
            line[(dryBlockStart + i) & dryMask] = input[i];
    }

    dryWritePosition = (juce::uint16) ((dryBlockStart + numSamples) & dryMask);
}

void IoStage::copyDelayedDry (juce::AudioBuffer<float>& mainBus, int delay) noexcept
{
    const auto numChannels = std::min (mainBus.getNumChannels(), numDryChannels);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* line = dry[(size_t) ch].data();
        auto* output = mainBus.getWritePointer (ch);
        for (int i = 0; i < mainBus.getNumSamples(); ++i)
            output[i] = line[(dryBlockStart + i - delay) & dryMask];
    }
}

bool IoStage::processBypassed (juce::AudioBuffer<float>& mainBus, int latency) noexcept
{
    if (! isOn (bypassValue) || bypassPosition < 1.0f)
        return false;

    copyDelayedDry (mainBus, dryDelay (latency));
    feedMeter (inputTap, mainBus);
    feedMeter (outputTap, mainBus);
    publishedMatchLevel.store (0.0f, std::memory_order_relaxed);
    return true;
}

void IoStage::processInput (juce::AudioBuffer<float>& mainBus) noexcept
{
    const auto inputGain = linearGain (inGainValue);

    // The output follows an input-gain change at once, so the match should not chase it.
    if (matchPrimed && appliedInputGain > unityTolerance && std::abs (inputGain - appliedInputGain) > unityTolerance)
    {
        const auto ratio = (double) inputGain / (double) appliedInputGain;
        smoothedOutputPower *= ratio * ratio;
    }

    blockInputPower = inputWeigher.power (mainBus, sampleRate);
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

void IoStage::updateMatch (double outputPower, int numSamples) noexcept
{
    if (blockInputPower < silenceFloor)
        return;

    const auto dt = numSamples / sampleRate;

    if (matchPrimed)
    {
        const auto a = 1.0 - std::exp (-powerTimeConstantsPerSecond * dt);
        smoothedInputPower += a * (blockInputPower - smoothedInputPower);
        smoothedOutputPower += a * (outputPower - smoothedOutputPower);
    }
    else
    {
        smoothedInputPower = blockInputPower;
        smoothedOutputPower = std::max (outputPower, powerFloor);
        matchPrimed = true;
    }

    const auto target = juce::jlimit (-matchLimitDb, matchLimitDb,
                                      (float) (10.0 * std::log10 (smoothedInputPower / std::max (smoothedOutputPower, powerFloor))));
    const auto b = 1.0 - std::exp (-matchTimeConstantsPerSecond * dt);
    matchLevel += (float) b * (target - matchLevel);
}

void IoStage::crossfadeToDry (juce::AudioBuffer<float>& mainBus, int delay) noexcept
{
    const auto bypassOn = isOn (bypassValue);
    if (! bypassOn && bypassPosition <= 0.0f)
        return;

    const auto target = bypassOn ? 1.0f : 0.0f;
    const auto maxStep = (float) (1.0 / (sampleRate * bypassFadeSeconds));
    const auto numChannels = std::min (mainBus.getNumChannels(), numDryChannels);

    for (int i = 0; i < mainBus.getNumSamples(); ++i)
    {
        bypassPosition += juce::jlimit (-maxStep, maxStep, target - bypassPosition);
        if (std::abs (target - bypassPosition) < fadeEndTolerance)
            bypassPosition = target;

        const auto readPosition = (dryBlockStart + i - delay) & dryMask;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& sample = mainBus.getWritePointer (ch)[i];
            sample = sample * (1.0f - bypassPosition) + dry[(size_t) ch][(size_t) readPosition] * bypassPosition;
        }
    }
}

void IoStage::processOutput (juce::AudioBuffer<float>& mainBus, int latency) noexcept
{
    const auto outputPower = outputWeigher.power (mainBus, sampleRate);
    const auto inEffect = matchInEffect();
    // The delta signal is only what was removed: matching to it would push the level to its limit
    // and burst out when delta ends, so the match holds meanwhile.
    if (! deltaListening())
        updateMatch (outputPower, mainBus.getNumSamples());

    const auto matchGain = inEffect ? std::pow (10.0f, matchLevel / 20.0f) : 1.0f;
    appliedOutputGain = rampGain (mainBus, appliedOutputGain, matchGain * linearGain (outGainValue));

    crossfadeToDry (mainBus, dryDelay (latency));
    feedMeter (outputTap, mainBus);
    publishedMatchLevel.store (inEffect ? matchLevel : 0.0f, std::memory_order_relaxed);
}

void IoStage::feedMeter (MeterTap& tap, const juce::AudioBuffer<float>& buffer) noexcept
{
    tap.feed (buffer, truePeak.load (std::memory_order_relaxed));
}
} // namespace family
