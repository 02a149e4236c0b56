// What every test that loads the built VST3 bundle needs: the bundle's description, a fresh instance
// as a host creates it, parameters by name and the host's message loop.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace ovtest
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        format.findAllTypesForFile (types, OV_VST3_BUNDLE);
        ASSERT_EQ (types.size(), 1) << "bundle: " << OV_VST3_BUNDLE;
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (100) == name)
                return parameter;
        return nullptr;
    }

    static void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
};
} // namespace ovtest
