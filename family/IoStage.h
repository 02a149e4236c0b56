#pragma once

#include "family/DryLine.h"
#include "family/GainMatch.h"
#include "family/MeterTap.h"
#include "family/Weigher.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace family
{
/** Input gain, gain match, output gain, latency-aligned bypass and the two meter taps around a
    plug-in's own processing. Audio thread only, except the atomics noted.

    Blocks may hold at most `maxBlockLength` samples: the caller cuts longer host blocks, so that
    no block overwrites the dry samples it is about to play. */
class IoStage
{
public:
    using MeterTap = family::MeterTap;
    using Weigher = family::Weigher;

    static constexpr int maxBlockLength = DryLine::maxBlockLength;

    /** Keeps the tree's raw values of "inGain", `outputId`, "gainMatch" and "bypass", and the delta
        stage's active flag (gain match pauses while it is set). */
    void attach (const juce::AudioProcessorValueTreeState& state, const char* outputId, const float* deltaActive);

    /** Starts from silence at the current gains, bypassed without a fade if bypass is on. */
    void prepare (double sampleRate);

    /** Writes the incoming main-bus samples, before any gain, into the dry delay lines. */
    void writeDry (const juce::AudioBuffer<float>& mainBus) noexcept;

    /** When fully bypassed, turns the block into the dry signal `delay` samples late and returns true. */
    bool processBypassed (juce::AudioBuffer<float>& mainBus, int delay) noexcept;

    /** Applies the input gain and feeds the input meter. */
    void processInput (juce::AudioBuffer<float>& mainBus) noexcept;

    /** Gain match, output gain, bypass crossfade and the output meter, after the plug-in's processing.
        `delay` is the latency of the processed path in this block. Before sample `validFrom` the
        processed path is still filling after a restart: the dry signal, as the path would pass it,
        stands in for it there (silence while delta listening), and fades over to it from there. */
    void processOutput (juce::AudioBuffer<float>& mainBus, int delay, int validFrom) noexcept;

    void feedMeter (MeterTap& tap, const juce::AudioBuffer<float>& buffer) noexcept;

    /** The gain-match correction in dB while gain match is in effect, else 0; for the strip. */
    float publishedMatchDb() const noexcept { return publishedMatchLevel.load (std::memory_order_relaxed); }

    MeterTap inputTap;
    MeterTap outputTap;
    std::atomic<bool> truePeak { false }; // written by the message thread, read by the meters

private:
    bool deltaListening() const noexcept;
    bool matchInEffect() const noexcept;
    float fadeStep() const noexcept;

    double sampleRate = 44100.0;
    const std::atomic<float>* inGainValue = nullptr;
    const std::atomic<float>* outGainValue = nullptr;
    const std::atomic<float>* gainMatchValue = nullptr;
    const std::atomic<float>* bypassValue = nullptr;
    const float* deltaActive = nullptr;

    GainMatch match;
    float appliedInputGain = 1.0f;
    float appliedOutputGain = 1.0f; // the output trim; the match applies its own gain
    std::atomic<float> publishedMatchLevel { 0.0f };

    DryLine dryLine;
    float bypassPosition = 0.0f; // 0 processed, 1 dry
    float fillPosition = 0.0f;   // 1 while the dry signal stands in for a processed path that is filling
};
} // namespace family
