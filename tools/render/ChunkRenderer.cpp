/*
 * Feeds the processor blocks of main channels followed by sidechain channels and collects its main
 * output, moved earlier by the latency. Construction fixes the layout and prepares the processor;
 * process() then takes the input in order, and one finish() pushes silence through to bring out
 * the rest. A running count of consumed samples decides what is dropped, so the latency may span
 * several pieces.
 */
#include "render/ChunkRenderer.h"

#include "render/RenderOptions.h"

namespace render
{
ChunkRenderer::ChunkRenderer (LorvelProcessor& p, int numChannels, double sampleRate, AudioReader* side, int size, bool keepLatency)
    : processor (p)
    , sidechain (side)
    , numMain (numChannels)
    , numSide (side != nullptr ? side->numChannels() : 0)
    , blockSize (size)
{
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (numMain);
    layout.inputBuses.getReference (1) = numSide > 0 ? juce::AudioChannelSet::canonicalChannelSet (numSide) : juce::AudioChannelSet::disabled();
    if (! processor.setBusesLayout (layout))
        throw UsageError ("the processor refused this channel layout");

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    // Read after prepareToPlay(), since a processor may set its latency there. With 0 nothing is
    // dropped and finish() yields an empty buffer.
    latency = keepLatency ? 0 : processor.getLatencySamples();
    block.setSize (numMain + numSide, blockSize);
    sideBlock.setSize (numSide, blockSize);
}

void ChunkRenderer::process (const juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out)
{
    run (&in, in.getNumSamples(), out);
}

void ChunkRenderer::finish (juce::AudioBuffer<float>& out)
{
    run (nullptr, latency, out);
}

void ChunkRenderer::run (const juce::AudioBuffer<float>* in, int numSamples, juce::AudioBuffer<float>& out)
{
    // Output sample i of what the host hears belongs at i - latency; the first `latency` are dropped.
    const auto firstKept = juce::jmax ((juce::int64) 0, latency - position);
    // With a latency of 1000 and 300 input samples, process() yields none; finish() then starts at
    // position 300, drops 700 of its 1000 and yields 300.
    out.setSize (numMain, (int) juce::jmax ((juce::int64) 0, numSamples - firstKept), false, false, true);

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto n = juce::jmin (blockSize, numSamples - start);
        block.setSize (numMain + numSide, n, false, false, true);
        // Whatever isn't copied below stays silent: the main channels during finish(), the
        // sidechain after its end.
        block.clear();

        for (int ch = 0; in != nullptr && ch < numMain; ++ch)
            block.copyFrom (ch, 0, *in, ch, start, n);
        if (sidechain != nullptr)
        {
            sidechain->read (sideBlock, n); // fewer, then none, after its end
            for (int ch = 0; ch < numSide && sideBlock.getNumSamples() > 0; ++ch)
                block.copyFrom (numMain + ch, 0, sideBlock, ch, 0, sideBlock.getNumSamples());
        }

        processor.processBlock (block, midi);

        // With firstKept at 700 and blocks of 512, the first block is skipped whole and the second
        // gives its last 324 samples, from offset 188.
        const auto from = juce::jmax ((juce::int64) start, firstKept);
        for (int ch = 0; ch < numMain && from < start + n; ++ch)
            out.copyFrom (ch, (int) (from - firstKept), block, ch, (int) (from - start), (int) (start + n - from));
    }
    position += numSamples;
}
} // namespace render
