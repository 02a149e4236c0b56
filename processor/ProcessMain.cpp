#include "processor/PluginProcessor.h"

namespace
{
constexpr float outputSpectrumAbove = 0.5f; // "Output" or "Input + output"
constexpr float inputSpectrumAbove = 1.5f;  // "Input + output"
} // namespace

// The audio path between the I/O stage's input and output halves: EQ, suppressor, audition filter
// and the two spectrum taps around them.
void LorvelProcessor::processMain (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numBuses = getBusCount (true);
    hasSidechain.store (numBuses > 1 && getChannelCountOfBus (true, 1) > 0, std::memory_order_relaxed);

    const auto numSamples = buffer.getNumSamples();
    if (numSamples == 0)
        return;

    auto mainBus = getBusBuffer (buffer, true, 0);
    auto sidechainBus = getBusBuffer (buffer, true, 1);
    const auto numChannels = juce::jmin (mainBus.getNumChannels(), lorvel::Engine::maxChannels);
    auto* const* channels = mainBus.getArrayOfWritePointers();
    const auto spectrumMode = spectrumValue->load (std::memory_order_relaxed);

    if (spectrumMode > inputSpectrumAbove)
        inputTap.push (channels, numChannels, numSamples);

    const auto [settings, snap] = snapNext.take ([this] { return settingsReader.read(); });
    engine.setSettings (settings);
    if (snap)
        engine.snapToTargets();
    engine.process (channels, numChannels, numSamples);

    runSuppressor (mainBus, sidechainBus, numChannels);

    // The mode first: the editor writes it last, so the frequency and Q read after it are its own.
    const auto mode = soloMode.load();
    solo.process (channels, numChannels, numSamples, mode, soloFreq.load(), soloQ.load(),
                  chainSampleRate.load (std::memory_order_relaxed));

    if (spectrumMode > outputSpectrumAbove)
        outputTap.push (channels, numChannels, numSamples);
}
