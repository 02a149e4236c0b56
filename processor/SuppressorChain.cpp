#include "processor/PluginProcessor.h"

void LorvelProcessor::runSuppressor (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>& sidechainBus, int numChannels) noexcept
{
    const auto settings = suppressorReader.read();
    suppressor.setSettings (settings);

    // Every inactive -> active switch starts from empty delay lines, so no stale audio comes out.
    const auto wasActive = supActive.exchange (settings.active);
    if (! settings.active)
        return;
    if (! wasActive)
        suppressor.reset();

    const auto useKey = settings.key && sidechainBus.getNumChannels() > 0;
    suppressor.process (mainBus.getArrayOfWritePointers(), numChannels, mainBus.getNumSamples(),
                        useKey ? sidechainBus.getArrayOfReadPointers() : nullptr,
                        useKey ? sidechainBus.getNumChannels() : 0);
}
