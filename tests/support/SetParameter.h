#pragma once

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

/** Sets a parameter in its own units (Hz, dB, index), as a host's automation would. */
inline void set (LorvelProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.state.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
