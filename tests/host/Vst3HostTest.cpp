// Loads the built VST3 bundle the way a host does and checks what a host sees through it.
#include "Vst3Fixture.h"

namespace
{
using ovtest::Vst3Host;
using ovtest::sampleRate;
using ovtest::blockSize;

TEST_F (Vst3Host, DescribesThePlugin)
{
    const auto& type = *types[0];
    EXPECT_EQ (type.name, "OV EQ");
    EXPECT_EQ (type.manufacturerName, "Orvane Audio");
    EXPECT_EQ (type.version, "1.8.11");
    EXPECT_EQ (type.category, "Fx");
    EXPECT_FALSE (type.isInstrument);
}

// Pins the parameter count, the first and last names, two default texts and the bus order.
// Inserting, removing or reordering parameters or buses can fail here even when the audio is
// unchanged.
TEST_F (Vst3Host, ListsParametersDefaultsAndBuses)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 95);
    EXPECT_EQ (parameters.getFirst()->getName (100), "Band 1 On");
    EXPECT_EQ (parameters.getLast()->getName (100), "Live");

    auto* frequency = parameterNamed (*instance, "Band 1 Frequency");
    ASSERT_NE (frequency, nullptr);
    EXPECT_EQ (frequency->getText (frequency->getDefaultValue(), 100), "100.00");
    auto* output = parameterNamed (*instance, "Output");
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (output->getText (output->getDefaultValue(), 100), "0.0");

    ASSERT_EQ (instance->getBusCount (true), 2);
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance->getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
}

// The latency must be 0 before the switch and 4096 samples after it.
TEST_F (Vst3Host, ReportsSuppressorLatencyAfterSwitchingItOn)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (instance->getLatencySamples(), 0);

    auto* suppressorOn = parameterNamed (*instance, "Suppressor On");
    ASSERT_NE (suppressorOn, nullptr);
    suppressorOn->setValueNotifyingHost (1.0f);

    // The new latency arrives through the message loop, so this pumps up to 100 times for 20 ms,
    // about two seconds, and stops early once it is there.
    for (int i = 0; i < 100 && instance->getLatencySamples() != 4096; ++i)
        pumpMessages (20);
    EXPECT_EQ (instance->getLatencySamples(), 4096);
    instance->releaseResources();
}

TEST_F (Vst3Host, RestoresStateIntoASecondInstance)
{
    auto first = createInstance();
    auto second = createInstance();
    ASSERT_TRUE (first != nullptr && second != nullptr);

    // Values are normalised, from 0 to 1. Each name must match exactly, because parameterNamed
    // returns nullptr for an unknown one and the loops use its result directly.
    const std::map<juce::String, float> edits { { "Band 2 Gain", 0.8f }, { "Band 2 On", 1.0f }, { "High-pass Slope", 1.0f }, { "Suppressor Sensitivity 3", 0.25f } };
    for (const auto& [name, value] : edits)
        parameterNamed (*first, name)->setValueNotifyingHost (value);

    juce::MemoryBlock blob;
    first->getStateInformation (blob);
    second->setStateInformation (blob.getData(), (int) blob.getSize());

    // Compares the two instances with each other, not with the edits, so a value the plug-in
    // adjusted when it was set still matches.
    for (const auto& [name, value] : edits)
        EXPECT_NEAR (parameterNamed (*second, name)->getValue(), parameterNamed (*first, name)->getValue(), 1e-6) << name;
    // The loop would also pass if no edit had taken effect in either instance; this ties one of
    // them to the value that was set.
    EXPECT_NEAR (parameterNamed (*second, "Band 2 Gain")->getValue(), 0.8f, 1e-3);
}
} // namespace
