#pragma once

#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

/** Sets a parameter in its own units (Hz, dB, index), as a host's automation would. */
inline void set (LorvelProcessor& processor, const juce::String& id, float value)
{
    ASSERT_TRUE (lorvelparams::setInUnits (processor.state, id, value)) << id;
}
