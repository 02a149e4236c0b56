#pragma once

#include "tests/support/NullProcessor.h"

#include "family/IoHost.h"
#include "family/IoStage.h"
#include "processor/Parameters.h"

/** A processor with the plug-in's parameters that answers the strip's questions as a test sets them. */
struct FakeIoHost : NullProcessor,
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
        lorvelparams::setInUnits (state, id, value);
    }

    float get (const juce::String& id) const { return state.getRawParameterValue (id)->load(); }


    bool hasMatch = true;
    bool dark = false;
    family::IoStage stage;
    juce::AudioProcessorValueTreeState state;
};
