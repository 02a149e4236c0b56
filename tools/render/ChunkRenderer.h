#pragma once

#include "render/AudioFiles.h"

#include "processor/PluginProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace render
{
/** Runs a signal through the processor piece by piece, as a host would, in blocks of `blockSize`.
    Unless `keepLatency`, the first `latency` output samples are dropped and finish() flushes the
    tail with silence, so the output lines up with the input and has its length. */
class ChunkRenderer
{
public:
    /** Sets the processor's layout for `numChannels` (and the sidechain's, which may be null and is
        read along piece by piece, silence after its end) and prepares it; throws UsageError when the
        processor refuses the layout. */
    ChunkRenderer (LorvelProcessor& processor, int numChannels, double sampleRate, AudioReader* sidechain, int blockSize, bool keepLatency);

    /** Processes the next input samples; `out` receives the output samples ready so far (its size is
        set without reallocating once it is large enough). */
    void process (const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out);

    /** The output still owed after the last input: as many samples as the latency withheld. */
    void finish (juce::AudioBuffer<float>& out);

private:
    /** Renders `numSamples` from `in` (silence when null) and appends what is due to `out`. */
    void run (const juce::AudioBuffer<float>* in, int numSamples, juce::AudioBuffer<float>& out);

    LorvelProcessor& processor;
    AudioReader* sidechain;
    int numMain, numSide, blockSize, latency;
    juce::int64 position = 0; // input samples consumed, silence after the end included
    juce::AudioBuffer<float> block, sideBlock;
    juce::MidiBuffer midi;
};
} // namespace render
