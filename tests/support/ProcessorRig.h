#pragma once

#include "tests/support/SetParameter.h"

#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// Drives a whole LorvelProcessor the way a host does: layouts, parameters, signals cut into blocks.
namespace rig
{
using ::set;

using Channels = std::vector<std::vector<float>>;

inline std::unique_ptr<LorvelProcessor> makeProcessor (int numMain, int numSidechain)
{
    auto processor = std::make_unique<LorvelProcessor>();
    const auto channelSet = [] (int n) { return n > 0 ? juce::AudioChannelSet::canonicalChannelSet (n) : juce::AudioChannelSet::disabled(); };
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet (numMain));
    layout.inputBuses.add (channelSet (numSidechain));
    layout.outputBuses.add (channelSet (numMain));
    EXPECT_TRUE (processor->setBusesLayout (layout)) << numMain << " + " << numSidechain;
    return processor;
}

/** Six dynamic bands that all move on programme material, both pass filters at 96 dB/oct. */
inline void setEveryEqFeature (LorvelProcessor& processor)
{
    const float gains[] { 6.0f, -4.0f, 3.0f, -6.0f, 5.0f, 4.0f };
    for (int band = 0; band < lorvel::numBands; ++band)
    {
        set (processor, lorvelparams::bandId (band, "on"), 1.0f);
        set (processor, lorvelparams::bandId (band, "gain"), gains[band]);
        set (processor, lorvelparams::bandId (band, "q"), 1.5f);
        set (processor, lorvelparams::bandId (band, "dynOn"), 1.0f);
        set (processor, lorvelparams::bandId (band, "dynRange"), band % 2 == 0 ? -9.0f : 6.0f);
        set (processor, lorvelparams::bandId (band, "dynThresh"), -40.0f);
        set (processor, lorvelparams::bandId (band, "dynAttack"), 2.0f);
        set (processor, lorvelparams::bandId (band, "dynRelease"), 40.0f);
    }

    constexpr float steepest = (float) (lorvelparams::numSlopes - 1);
    set (processor, "hpOn", 1.0f);
    set (processor, "hpFreq", 60.0f);
    set (processor, "hpSlope", steepest);
    set (processor, "lpOn", 1.0f);
    set (processor, "lpFreq", 16000.0f);
    set (processor, "lpSlope", steepest);
}

/** Everything that shapes the sound, with delta listening off: EQ, suppressor, in/out gains, gain match. */
inline void setEveryFeature (LorvelProcessor& processor)
{
    setEveryEqFeature (processor);
    set (processor, "supOn", 1.0f);
    set (processor, "supDepth", 80.0f);
    set (processor, "supThresh", 3.0f);
    set (processor, "inGain", 3.0f);
    set (processor, "out", -2.0f);
    set (processor, "gainMatch", 1.0f);
    set (processor, "spectrum", 2.0f);
    processor.handleUpdateNowIfNeeded();
}

/** Noise with a few steady tones above it, so that the dynamic bands and the suppressor have work. */
inline Channels programme (int numChannels, int numSamples, double sampleRate, juce::int64 seed)
{
    juce::Random random (seed);
    Channels result ((size_t) numChannels, std::vector<float> ((size_t) numSamples));
    for (size_t c = 0; c < result.size(); ++c)
        for (size_t i = 0; i < result[c].size(); ++i)
        {
            auto x = 0.1f * (2.0f * random.nextFloat() - 1.0f);
            for (const auto freq : { 180.0, 1200.0, 3100.0 })
                x += 0.2f * (float) std::sin (juce::MathConstants<double>::twoPi * freq * (double) i / sampleRate + (double) c);
            result[c][i] = x;
        }
    return result;
}

/** Runs whole signals through the processor; `nextBlockSize` gives each block's length in turn and
    `beforeBlock` gets the first sample index of each block. Returns the main bus output. */
inline Channels render (LorvelProcessor& processor, const Channels& main, const Channels& sidechain,
                        const std::function<int()>& nextBlockSize, const std::function<void (size_t)>& beforeBlock = {})
{
    const auto numChannels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    auto output = main;
    const auto length = main.front().size();
    for (size_t start = 0; start < length;)
    {
        if (beforeBlock)
            beforeBlock (start);
        const auto n = (int) std::min ((size_t) nextBlockSize(), length - start);
        buffer.setSize (numChannels, n, false, false, true);
        buffer.clear();
        for (size_t c = 0; c < main.size(); ++c)
            buffer.copyFrom ((int) c, 0, main[c].data() + start, n);
        for (size_t c = 0; c < sidechain.size() && main.size() + c < (size_t) numChannels; ++c)
            buffer.copyFrom ((int) (main.size() + c), 0, sidechain[c].data() + start, n);
        processor.processBlock (buffer, midi);
        for (size_t c = 0; c < main.size(); ++c)
            std::copy (buffer.getReadPointer ((int) c), buffer.getReadPointer ((int) c) + n, output[c].begin() + (long) start);
        start += (size_t) n;
    }
    return output;
}

inline std::function<int()> fixedBlocks (int size)
{
    return [size] { return size; };
}

/** Index of the first sample that is NaN, infinite or subnormal, or -1. */
inline long firstAbnormal (const std::vector<float>& signal, size_t from = 0)
{
    for (size_t i = from; i < signal.size(); ++i)
        if (! std::isfinite (signal[i]) || std::fpclassify (signal[i]) == FP_SUBNORMAL)
            return (long) i;
    return -1;
}
} // namespace rig
