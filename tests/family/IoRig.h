#pragma once

#include "tests/support/NullProcessor.h"

#include "family/DeltaStage.h"
#include "family/IoStage.h"
#include "processor/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

/** The family's five I/O parameters on a bare processor, with an I/O stage and a delta stage driven
    in the processor's block order around a main chain the test supplies. */
class IoRig : private NullProcessor
{
public:
    using Chain = std::function<void (juce::AudioBuffer<float>&)>;

    explicit IoRig (double rate) : sampleRate (rate)
    {
        delta.attach (state);
        io.attach (state, "out", delta.activeFlag());
    }

    void set (const char* id, float value)
    {
        lorvelparams::setInUnits (state, id, value);
    }

    void prepare (int maximumBlockSize = 512)
    {
        io.prepare (sampleRate);
        delta.prepare (maximumBlockSize);
    }

    /** The chain's output is not valid for the next `numSamples` samples, as after a restart. */
    void restartChain (int numSamples) { fillRemaining = numSamples; }

    /** Cuts a long block into parts the I/O stage takes, as the processor does. */
    void process (juce::AudioBuffer<float>& block, int latency, const Chain& chain)
    {
        const auto numSamples = block.getNumSamples();
        if (numSamples <= family::IoStage::maxBlockLength)
            return processPart (block, latency, chain);

        for (int start = 0; start < numSamples; start += family::IoStage::maxBlockLength)
        {
            juce::AudioBuffer<float> part (block.getArrayOfWritePointers(), block.getNumChannels(), start,
                                           std::min (family::IoStage::maxBlockLength, numSamples - start));
            processPart (part, latency, chain);
        }
    }

    void processPart (juce::AudioBuffer<float>& block, int latency, const Chain& chain)
    {
        io.writeDry (block);
        if (io.processBypassed (block, latency))
            return;

        io.processInput (block);
        delta.process (block, block.getNumChannels(), latency, [&] { chain (block); });
        const auto validFrom = std::min (fillRemaining, block.getNumSamples());
        fillRemaining -= validFrom;
        io.processOutput (block, latency, validFrom);
    }

    /** Runs `input` (channel-major) through in blocks; returns the output, and calls `afterBlock` with
        the index of the first sample of the next block. */
    std::vector<std::vector<float>> run (const std::vector<std::vector<float>>& input, int samplesPerBlock, int latency,
                                         const Chain& chain, const std::function<void (int)>& afterBlock = {})
    {
        const auto numChannels = (int) input.size();
        const auto length = (int) input[0].size();
        std::vector<std::vector<float>> output (input.size(), std::vector<float> ((size_t) length));

        for (int start = 0; start < length; start += samplesPerBlock)
        {
            const auto n = std::min (samplesPerBlock, length - start);
            juce::AudioBuffer<float> block (numChannels, n);
            for (int ch = 0; ch < numChannels; ++ch)
                block.copyFrom (ch, 0, input[(size_t) ch].data() + start, n);

            process (block, latency, chain);

            for (int ch = 0; ch < numChannels; ++ch)
                std::copy_n (block.getReadPointer (ch), n, output[(size_t) ch].data() + start);
            if (afterBlock)
                afterBlock (start + n);
        }

        return output;
    }

    family::IoStage io;
    family::DeltaStage delta;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        using Float = juce::AudioParameterFloat;
        using Bool = juce::AudioParameterBool;
        juce::AudioProcessorValueTreeState::ParameterLayout result;
        result.add (std::make_unique<Float> (juce::ParameterID { "inGain", 1 }, "In", -24.0f, 24.0f, 0.0f));
        result.add (std::make_unique<Float> (juce::ParameterID { "out", 1 }, "Out", -18.0f, 18.0f, 0.0f));
        result.add (std::make_unique<Bool> (juce::ParameterID { "gainMatch", 1 }, "Gain Match", false));
        result.add (std::make_unique<Bool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
        result.add (std::make_unique<Bool> (juce::ParameterID { "delta", 1 }, "Delta", false));
        return result;
    }


    double sampleRate;
    int fillRemaining = 0;
    juce::AudioProcessorValueTreeState state { *this, nullptr, "STATE", layout() };
};

/** Seeded white noise, one vector per channel. */
inline std::vector<std::vector<float>> noise (int numChannels, int length, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<std::vector<float>> result ((size_t) numChannels, std::vector<float> ((size_t) length));
    for (auto& channel : result)
        for (auto& sample : channel)
            sample = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return result;
}

/** A main chain that scales and delays every channel, as a plug-in with latency would. */
inline IoRig::Chain delayedGain (int delay, float gain)
{
    auto history = std::make_shared<std::vector<std::vector<float>>>();
    return [=] (juce::AudioBuffer<float>& block)
    {
        history->resize ((size_t) block.getNumChannels());
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            auto& past = (*history)[(size_t) ch];
            auto* data = block.getWritePointer (ch);
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                past.push_back (data[i]);
                const auto index = (int) past.size() - 1 - delay;
                data[i] = index >= 0 ? gain * past[(size_t) index] : 0.0f;
            }
        }
    };
}

inline float dbToGain (float dB)
{
    return std::pow (10.0f, dB / 20.0f);
}
