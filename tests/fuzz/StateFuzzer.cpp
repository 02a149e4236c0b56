// libFuzzer target: any bytes as a saved state, then a processed block. The output must stay finite
// and the state saved afterwards must be a complete, loadable one.
#include "processor/PluginProcessor.h"

#include <cstdlib>

namespace
{
constexpr int blockSize = 512;

struct Fixture
{
    Fixture()
    {
        processor.prepareToPlay (48000.0, blockSize);
        juce::Random random (7);
        for (int ch = 0; ch < noise.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                noise.setSample (ch, i, random.nextFloat() - 0.5f);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    LorvelProcessor processor;
    juce::AudioBuffer<float> noise { 2, blockSize };
};

void require (bool condition)
{
    if (! condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Never destroyed: at exit JUCE's list of objects to delete at shutdown may already be gone.
    static auto& fixture = *new Fixture;
    auto& processor = fixture.processor;

    processor.setStateInformation (data, (int) size);
    processor.handleUpdateNowIfNeeded();

    juce::AudioBuffer<float> block (fixture.noise);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
        for (int i = 0; i < block.getNumSamples(); ++i)
            require (std::isfinite (block.getSample (ch, i)));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    require (xml != nullptr && xml->hasTagName ("STATE"));
    int params = 0;
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        params += std::isfinite (child->getDoubleAttribute ("value", std::nan (""))) ? 1 : 0;
    require (params >= 95);
    return 0;
}
