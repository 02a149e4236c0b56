#include "processor/PluginProcessor.h"

// The audio path between the I/O stage's input and output halves.
void LorvelProcessor::processMain (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numBuses = getBusCount (true);
    hasSidechain.store (numBuses > 1 && getChannelCountOfBus (true, 1) > 0, std::memory_order_relaxed);

    if (buffer.getNumSamples() == 0)
        return;

    auto mainBus = getBusBuffer (buffer, true, 0);
    const auto numChannels = juce::jmin (mainBus.getNumChannels(), 2);

    engine.setSettings (settingsReader.read());
    engine.process (mainBus.getArrayOfWritePointers(), numChannels, mainBus.getNumSamples());

    auto sidechainBus = getBusBuffer (buffer, true, 1);
    runSuppressor (mainBus, sidechainBus, numChannels);
}
