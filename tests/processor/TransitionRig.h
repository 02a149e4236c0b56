#pragma once

#include "tests/support/ProcessorRig.h"

#include "family/Weigher.h"

#include <cmath>
#include <functional>
#include <vector>

// Helpers for the moments a user switches something: a restart of the suppressor, leaving bypass,
// Suppress or Live switched while delta or a bypass fade runs. None may burst, drop out or fall out of step.
namespace transition
{
using rig::Channels;

inline constexpr double rate = 48000.0;
inline constexpr int latency = LorvelProcessor::Suppressor::latencySamples;
inline constexpr size_t second = (size_t) rate;

struct Event
{
    const char* id;
    float value;
    size_t at; // first sample of the block that sees it
};

inline Channels noise (int numChannels, size_t numSamples, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    Channels result ((size_t) numChannels, std::vector<float> (numSamples));
    for (auto& channel : result)
        for (auto& x : channel)
            x = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return result;
}

/** Pink noise (-3 dB per octave, within 0.5 dB from 10 Hz up), as loudness matching meets it in music. */
inline Channels pinkNoise (int numChannels, size_t numSamples, float amplitude, juce::int64 seed)
{
    auto result = noise (numChannels, numSamples, 1.0f, seed);
    for (auto& channel : result)
    {
        double b[7] {};
        for (auto& x : channel)
        {
            const auto white = (double) x;
            b[0] = 0.99886 * b[0] + white * 0.0555179;
            b[1] = 0.99332 * b[1] + white * 0.0750759;
            b[2] = 0.96900 * b[2] + white * 0.1538520;
            b[3] = 0.86650 * b[3] + white * 0.3104856;
            b[4] = 0.55000 * b[4] + white * 0.5329522;
            b[5] = -0.7616 * b[5] - white * 0.0168980;
            x = amplitude * (float) (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362);
            b[6] = white * 0.115926;
        }
    }
    return result;
}

/** A processor with the suppressor on at depth 0, where it only delays. */
inline std::unique_ptr<LorvelProcessor> delayingProcessor (std::initializer_list<std::pair<const char*, float>> settings, int maxBlock)
{
    auto processor = rig::makeProcessor (2, 0);
    rig::set (*processor, "supOn", 1.0f);
    rig::set (*processor, "supDepth", 0.0f);
    for (const auto& [id, value] : settings)
        rig::set (*processor, id, value);
    processor->prepareToPlay (rate, maxBlock);
    return processor;
}

/** Each event takes effect with the block that holds its sample; its `at` moves to that block's start. */
inline Channels renderWithEvents (LorvelProcessor& processor, const Channels& input, int blockSize, std::vector<Event>& events)
{
    return rig::render (processor, input, {}, rig::fixedBlocks (blockSize), [&] (size_t start)
                        {
                            for (auto& e : events)
                                if (e.at >= start && e.at < start + (size_t) blockSize)
                                {
                                    rig::set (processor, e.id, e.value);
                                    e.at = start;
                                }
                        });
}

/** The input as a path with the given delay at each sample would pass it. */
inline Channels delayedBy (const Channels& input, const std::function<int (size_t)>& delayAt)
{
    auto result = input;
    for (size_t ch = 0; ch < input.size(); ++ch)
        for (size_t i = 0; i < input[ch].size(); ++i)
        {
            const auto delay = (size_t) delayAt (i);
            result[ch][i] = i >= delay ? input[ch][i - delay] : 0.0f;
        }
    return result;
}

inline double powerOf (const Channels& signal, size_t from, size_t to)
{
    double sum = 0.0;
    for (const auto& channel : signal)
        for (auto i = from; i < to; ++i)
            sum += (double) channel[i] * channel[i];
    return sum / (double) ((to - from) * signal.size());
}

inline double loudness (const Channels& signal, size_t from, size_t to)
{
    juce::AudioBuffer<float> buffer ((int) signal.size(), (int) (to - from));
    for (size_t ch = 0; ch < signal.size(); ++ch)
        buffer.copyFrom ((int) ch, 0, signal[ch].data() + from, (int) (to - from));
    family::Weigher weigher;
    return 10.0 * std::log10 (weigher.power (buffer, rate));
}

inline double largestStep (const Channels& signal, size_t from)
{
    auto largest = 0.0;
    for (const auto& channel : signal)
        for (auto i = std::max (from, (size_t) 1); i < channel.size(); ++i)
            largest = std::max (largest, (double) std::abs (channel[i] - channel[i - 1]));
    return largest;
}
} // namespace transition
