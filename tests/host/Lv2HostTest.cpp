// Loads the built LV2 bundle through JUCE's LV2 hosting, the way a host that may leave optional
// ports unconnected does, and checks that audio comes through it unchanged.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numBlocks = 8;

class Lv2Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        format.searchPathsForPlugins (juce::FileSearchPath (juce::File (OV_LV2_FOLDER).getFullPathName()), false, false);
        format.findAllTypesForFile (types, OV_LV2_URI);
        ASSERT_EQ (types.size(), 1) << "bundle folder: " << OV_LV2_FOLDER;

        juce::String error;
        instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    /** Noise through the main bus (and a different noise through the sidechain, when it has
        channels) at the default settings; true when the main output equals the input exactly. */
    bool passesAudioUnchanged()
    {
        instance->prepareToPlay (sampleRate, blockSize);
        juce::Random random (7);
        juce::AudioBuffer<float> buffer (instance->getTotalNumInputChannels(), blockSize);
        juce::MidiBuffer midi;
        auto unchanged = true;
        for (int block = 0; block < numBlocks; ++block)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, 0.5f * random.nextFloat() - 0.25f);
            const juce::AudioBuffer<float> input (buffer);

            instance->processBlock (buffer, midi);
            for (int ch = 0; ch < instance->getMainBusNumOutputChannels(); ++ch)
                unchanged = unchanged && std::equal (input.getReadPointer (ch), input.getReadPointer (ch) + blockSize, buffer.getReadPointer (ch));
        }
        instance->releaseResources();
        return unchanged;
    }

    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (Lv2Host, PassesAudioBitExactlyWithTheSidechainConnected)
{
    ASSERT_EQ (instance->getBusCount (true), 2);
    EXPECT_EQ (instance->getChannelCountOfBus (true, 0), 2);
    EXPECT_EQ (instance->getChannelCountOfBus (true, 1), 2) << "the sidechain's ports are connected";
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE (passesAudioUnchanged());
}

// JUCE's LV2 wrapper reads every input port it has on each run: a host must not be allowed to
// leave the sidechain unconnected, and the plug-in plays on with its ports connected.
TEST_F (Lv2Host, SidechainCannotBeLeftUnconnected)
{
    auto layout = instance->getBusesLayout();
    ASSERT_EQ (layout.inputBuses.size(), 2);
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    EXPECT_FALSE (instance->setBusesLayout (layout));

    EXPECT_EQ (instance->getChannelCountOfBus (true, 1), 2);
    EXPECT_TRUE (passesAudioUnchanged());
}
} // namespace
