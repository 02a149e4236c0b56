#include "Sheets.h"

#include "editor/LorvelEditor.h"
#include "processor/Parameters.h"
#include "render/Renderer.h"

namespace snapshot
{
namespace
{
constexpr int blockSize = 512;
constexpr int ticks = 40; // enough for the live lines to settle

/** A low shelf, a cut and a dynamic band that ducks the demo's tone, a high-pass; the suppressor on; both spectra. */
void setScene (LorvelProcessor& processor)
{
    const std::pair<const char*, float> values[] {
        { "b1on", 1.0f }, { "b1gain", 3.0f },
        { "b3on", 1.0f }, { "b3freq", 700.0f }, { "b3gain", -4.5f }, { "b3q", 1.4f },
        { "b4on", 1.0f }, { "b4freq", 2800.0f }, { "b4gain", 2.0f }, { "b4q", 2.0f },
        { "b4dynOn", 1.0f }, { "b4dynRange", -9.0f }, { "b4dynThresh", -36.0f },
        { "hpOn", 1.0f }, { "hpFreq", 40.0f },
        { "supOn", 1.0f }, { "supDepth", 80.0f }, { "supThresh", 2.0f },
        { "spectrum", 2.0f },
    };
    for (const auto& [id, value] : values)
        lorvelparams::setInUnits (processor.state, id, value);
    processor.handleUpdateNowIfNeeded(); // the latency follows "supOn" before the audio runs
}
} // namespace

std::unique_ptr<juce::Component> editorSheet (LorvelProcessor& processor, juce::Point<int> size, int selectedNode, bool suppressorShown)
{
    setScene (processor);
    render::renderThrough (processor, render::demoSignal(), nullptr, blockSize, true);

    auto editor = std::make_unique<LorvelEditor> (processor);
    editor->setSize (size.x, size.y);
    if (suppressorShown)
    {
        // The sidechain mode, switched on after the audio and with no sidechain, puts up the status line.
        lorvelparams::setInUnits (processor.state, "supKey", 1.0f);
        editor->suppressToggle.setToggleState (true, juce::dontSendNotification);
        editor->showSuppressor (true);
        editor->setSize (size.x, size.y); // the picture keeps its size; the card's growth is tested elsewhere
    }
    editor->graph.select (selectedNode);
    for (int i = 0; i < ticks; ++i)
        editor->timerCallback();
    // One meter tick reads the peaks of the whole render; more would let the bars fall in silence.
    editor->inputMeter.timerCallback();
    editor->outputMeter.timerCallback();
    return editor;
}
} // namespace snapshot
