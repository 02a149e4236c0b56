#pragma once

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace snapshot
{
/** One picture: a component tree built on a processor whose theme is already set, drawn in the light
    or the dark theme. */
struct Sheet
{
    juce::String name;
    std::function<std::unique_ptr<juce::Component> (LorvelProcessor&, bool dark)> make;
};

/** The I/O strip, the two level meters and the small widgets, each with some audio run through the processor. */
const std::vector<Sheet>& sheets();
} // namespace snapshot
