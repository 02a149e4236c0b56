#pragma once

#include "tests/support/SetParameter.h"

#include "graph/LorvelGraph.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <memory>

/** A processor with a graph on it, sized like the editor's small layout unless told otherwise. */
struct GraphRig
{
    explicit GraphRig (int width = 816, int height = 434)
    {
        graph.setSize (width, height);
    }

    /** The plot at the graph's size and the range it shows now. */
    PlotAxis plot() const
    {
        const auto choice = juce::roundToInt (processor.state.getRawParameterValue ("range")->load());
        return PlotAxis::forSize (graph.getWidth(), graph.getHeight(), lorvelparams::rangeChoicesDb[(size_t) choice]);
    }

    void set (const juce::String& id, float value) { ::set (processor, id, value); }

    LorvelProcessor processor;
    LorvelGraph graph{ processor };
};
