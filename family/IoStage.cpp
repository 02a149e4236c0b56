#include "family/IoStage.h"

namespace family
{
void IoStage::attach (const juce::AudioProcessorValueTreeState&, const char*, const float*) {}

void IoStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

void IoStage::writeDry (const juce::AudioBuffer<float>&) noexcept {}

bool IoStage::processBypassed (juce::AudioBuffer<float>&, int) noexcept
{
    return false;
}

void IoStage::processInput (juce::AudioBuffer<float>&) noexcept {}

void IoStage::processOutput (juce::AudioBuffer<float>&, int) noexcept {}
} // namespace family
