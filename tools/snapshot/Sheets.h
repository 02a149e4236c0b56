#pragma once

#include "Scene.h"

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class LorvelEditor;

namespace snapshot
{
/** One picture: a component tree built on a processor whose theme is already set, drawn in the light
    or the dark theme, at `pixelScale` image pixels per component pixel. */
struct Sheet
{
    juce::String name;
    std::function<std::unique_ptr<juce::Component> (LorvelProcessor&, bool dark)> make;
    float pixelScale = 2.0f; // like a high-density display
};

/** The I/O strip, the two level meters, the small widgets, the whole window at two sizes, with the band
    card in each of its forms and with the suppressor's card in both layouts, each with some audio run
    through the processor. */
const std::vector<Sheet>& sheets();

/** The settings of the window's standard picture: a low shelf, a cut and a dynamic band that ducks the
    demo's tone, a 40 Hz high-pass, the suppressor on and both spectra. */
const std::vector<std::pair<juce::String, juce::String>>& demoValues();

/** The plug-in's window showing `scene` (all but its crop and scales). Throws std::runtime_error on an
    unknown parameter or a value it does not take. */
std::unique_ptr<LorvelEditor> sceneEditor (LorvelProcessor& processor, const Scene& scene);

/** The plug-in's window at the given size after a few seconds of the demo signal through three bands
    (one dynamic), a high-pass and the suppressor, with both spectra shown, the given graph node selected
    (-1 none) and, when asked, the suppressor's card open. */
std::unique_ptr<juce::Component> editorSheet (LorvelProcessor& processor, juce::Point<int> size, int selectedNode,
                                              bool suppressorShown = false);
} // namespace snapshot
