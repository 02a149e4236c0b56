/*
 * Runs the suppressor in place on the main bus for one block and works out from which sample its
 * output is filled. An inactive block returns early, after the settings and the active flag are
 * updated.
 */
#include "processor/PluginProcessor.h"

void LorvelProcessor::runSuppressor (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>& sidechainBus, int numChannels) noexcept
{
    const auto& settings = blockSuppressor;
    suppressor.setSettings (settings);
    processedValidFrom = 0;

    // Every inactive -> active switch starts from empty delay lines, so no stale audio comes out.
    const auto wasActive = supActive.exchange (settings.active);
    if (! settings.active)
        return;
    if (! wasActive)
    {
        suppressor.reset();
        suppressorRunLength = 0;
    }

    const auto numSamples = mainBus.getNumSamples();
    // With a fill length of 1000 and blocks of 400 this gives 400, 400, 200, then 0. The run
    // length is capped, so it cannot overflow.
    processedValidFrom = juce::jlimit (0, numSamples, suppressorFillLength - suppressorRunLength);
    suppressorRunLength = std::min (suppressorFillLength, suppressorRunLength + numSamples);

    const auto useKey = settings.key && sidechainBus.getNumChannels() > 0;
    suppressor.process (mainBus.getArrayOfWritePointers(), numChannels, numSamples,
                        useKey ? sidechainBus.getArrayOfReadPointers() : nullptr,
                        useKey ? sidechainBus.getNumChannels() : 0);
}
