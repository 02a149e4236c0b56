#include "processor/PluginProcessor.h"

void LorvelProcessor::runSuppressor (juce::AudioBuffer<float>&, juce::AudioBuffer<float>&, int) noexcept {}
