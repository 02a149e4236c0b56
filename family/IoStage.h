#pragma once

#include "family/MeterTap.h"
#include "family/Weigher.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

namespace family
{
/** Input gain, gain match, output gain, latency-aligned bypass and the two meter taps around a
    plug-in's own processing. Audio thread only, except the atomics noted. */
class IoStage
{
public:
    using MeterTap = family::MeterTap;
    using Weigher = family::Weigher;

    IoStage();

    /** Keeps the tree's raw values of "inGain", `outputId`, "gainMatch" and "bypass", and the delta
        stage's active flag (gain match pauses while it is set). */
    void attach (const juce::AudioProcessorValueTreeState& state, const char* outputId, const float* deltaActive);

    /** Starts from silence at the current gains, bypassed without a fade if bypass is on. */
    void prepare (double sampleRate);

    /** Writes the incoming main-bus samples, before any gain, into the dry delay lines. */
    void writeDry (const juce::AudioBuffer<float>& mainBus) noexcept;

    /** When fully bypassed, turns the block into the dry signal delayed by `latency` and returns true. */
    bool processBypassed (juce::AudioBuffer<float>& mainBus, int latency) noexcept;

    /** Measures the input loudness, applies the input gain and feeds the input meter. */
    void processInput (juce::AudioBuffer<float>& mainBus) noexcept;

    /** Gain match, output gain, bypass crossfade and the output meter, after the plug-in's processing. */
    void processOutput (juce::AudioBuffer<float>& mainBus, int latency) noexcept;

    void feedMeter (MeterTap& tap, const juce::AudioBuffer<float>& buffer) noexcept;

    /** The gain-match correction in dB while gain match is in effect, else 0; for the strip. */
    float publishedMatchDb() const noexcept { return publishedMatchLevel.load (std::memory_order_relaxed); }

    MeterTap inputTap;
    MeterTap outputTap;
    std::atomic<bool> truePeak { false }; // written by the message thread, read by the meters

private:
    static constexpr int dryLength = 65536;
    static constexpr int dryMask = dryLength - 1;
    static constexpr int maxDryDelay = 32768;
    static constexpr int numDryChannels = 2;

    static int dryDelay (int latency) noexcept { return juce::jlimit (0, maxDryDelay, latency); }
    bool deltaListening() const noexcept;
    bool matchInEffect() const noexcept;
    void updateMatch (double outputPower, int numSamples) noexcept;
    void crossfadeToDry (juce::AudioBuffer<float>& mainBus, int delay) noexcept;
    void copyDelayedDry (juce::AudioBuffer<float>& mainBus, int delay) noexcept;

    double sampleRate = 44100.0;
    const std::atomic<float>* inGainValue = nullptr;
    const std::atomic<float>* outGainValue = nullptr;
    const std::atomic<float>* gainMatchValue = nullptr;
    const std::atomic<float>* bypassValue = nullptr;
    const float* deltaActive = nullptr;

    double smoothedInputPower = 0.0;
    double smoothedOutputPower = 0.0;
    bool matchPrimed = false;
    float matchLevel = 0.0f; // dB
    double blockInputPower = 0.0; // this block's, between processInput and processOutput

    float appliedInputGain = 1.0f;
    float appliedOutputGain = 1.0f;
    std::atomic<float> publishedMatchLevel { 0.0f };

    std::array<std::vector<float>, numDryChannels> dry;
    juce::uint16 dryWritePosition = 0;
    int dryBlockStart = 0;
    float bypassPosition = 0.0f; // 0 processed, 1 dry

    Weigher inputWeigher;
    Weigher outputWeigher;
};
} // namespace family
