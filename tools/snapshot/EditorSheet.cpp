#include "Sheets.h"

#include "editor/LorvelEditor.h"
#include "render/Renderer.h"
#include "render/ValueText.h"

#include <stdexcept>

namespace snapshot
{
namespace
{
constexpr int blockSize = 512;
constexpr int ticks = 40; // enough for the live lines to settle

void apply (LorvelProcessor& processor, const std::vector<std::pair<juce::String, juce::String>>& values)
{
    for (const auto& [id, text] : values)
    {
        auto* parameter = processor.state.getParameter (id);
        if (parameter == nullptr)
            throw std::runtime_error ("unknown parameter ID \"" + id.toStdString() + "\"");
        parameter->setValueNotifyingHost (render::normalisedValueForText (*parameter, text));
    }
    processor.handleUpdateNowIfNeeded(); // the latency follows "supOn" before the audio runs
}
/** A mouse move onto the node, as the graph receives it. */
juce::MouseEvent pointerAt (LorvelEditor& editor, int node)
{
    const auto position = editor.graph.nodePosition (node);
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &editor.graph, &editor.graph, now, position, now, 0, false };
}
} // namespace

const std::vector<std::pair<juce::String, juce::String>>& demoValues()
{
    static const std::vector<std::pair<juce::String, juce::String>> values {
        { "b1on", "on" }, { "b1gain", "3" },
        { "b3on", "on" }, { "b3freq", "700" }, { "b3gain", "-4.5" }, { "b3q", "1.4" },
        { "b4on", "on" }, { "b4freq", "2800" }, { "b4gain", "2" }, { "b4q", "2" },
        { "b4dynOn", "on" }, { "b4dynRange", "-9" }, { "b4dynThresh", "-36" },
        { "hpOn", "on" }, { "hpFreq", "40" },
        { "supOn", "on" }, { "supDepth", "80" }, { "supThresh", "2" },
        { "spectrum", "Input + output" },
    };
    return values;
}

std::unique_ptr<LorvelEditor> sceneEditor (LorvelProcessor& processor, const Scene& scene)
{
    apply (processor, scene.values);
    const auto demo = render::demoSignal();
    if (scene.demoAudio)
        render::renderThrough (processor, demo, nullptr, blockSize, true);
    apply (processor, scene.valuesAfterAudio);

    auto editor = std::make_unique<LorvelEditor> (processor);
    editor->setSize (scene.size.x, scene.size.y);
    if (scene.suppressorShown)
    {
        editor->suppressToggle.setToggleState (true, juce::dontSendNotification);
        editor->showSuppressor (true);
        editor->setSize (scene.size.x, scene.size.y); // the picture keeps its size; the card's growth is tested elsewhere
    }
    editor->graph.select (scene.selectedNode);
    if (scene.hoveredNode >= 0)
        editor->graph.mouseMove (pointerAt (*editor, scene.hoveredNode));
    for (int i = 0; i < ticks; ++i)
        editor->tick();
    // The ticks above let the meters fall in the silence after the render: the demo's end, one tick
    // longer than the suppressor's delay, brings them back to where a playing track has them.
    if (scene.demoAudio)
    {
        constexpr int tickSamples = 3 * blockSize; // 33 ms
        render::Audio end;
        end.sampleRate = demo.sampleRate;
        const auto length = juce::jmin (processor.getLatencySamples() + tickSamples, demo.samples.getNumSamples());
        end.samples.makeCopyOf (demo.samples);
        end.samples.setSize (demo.samples.getNumChannels(), length, true);
        for (int c = 0; c < end.samples.getNumChannels(); ++c)
            end.samples.copyFrom (c, 0, demo.samples, c, demo.samples.getNumSamples() - length, length);
        render::renderThrough (processor, end, nullptr, blockSize, true);
    }
    editor->inputMeter.timerCallback();
    editor->outputMeter.timerCallback();
    return editor;
}

std::unique_ptr<juce::Component> editorSheet (LorvelProcessor& processor, juce::Point<int> size, int selectedNode, bool suppressorShown)
{
    Scene scene;
    scene.size = size;
    scene.values = demoValues();
    scene.selectedNode = selectedNode;
    scene.suppressorShown = suppressorShown;
    if (suppressorShown)
        scene.valuesAfterAudio = { { "supKey", "on" } }; // with no sidechain, the card shows its status line
    return sceneEditor (processor, scene);
}
} // namespace snapshot
