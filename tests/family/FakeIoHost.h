#pragma once

#include "family/IoHost.h"
#include "family/IoStage.h"
#include "processor/Parameters.h"

/** A processor with the plug-in's parameters that answers the strip's questions as a test sets them. */
struct FakeIoHost : juce::AudioProcessor,
                    family::IoHost
{
    FakeIoHost()
        : state (*this, nullptr, "STATE", lorvelparams::createLayout())
    {
    }

    juce::AudioProcessorValueTreeState& ioState() override { return state; }
    family::IoStage& ioStage() override { return stage; }
    const char* ioOutputId() const override { return "out"; }
    bool ioHasMatch() const override { return hasMatch; }
    bool ioDark() const override { return dark; }

    /** Sets a parameter as the host would, in plain units. */
    void set (const juce::String& id, float value)
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float get (const juce::String& id) const { return state.getRawParameterValue (id)->load(); }

    const juce::String getName() const override { return "fake"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    bool hasMatch = true;
    bool dark = false;
    family::IoStage stage;
    juce::AudioProcessorValueTreeState state;
};
