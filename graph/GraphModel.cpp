/*
 * Ties the graph's nodes to the plugin's parameters. idsOf gives a node's ids in a fixed order,
 * and the other methods pick from that list by position. rawValue reads plain values, and setPlain
 * writes them through the host without opening a gesture, so a caller that wants one wraps it in
 * beginGesture and endGesture.
 */
#include "graph/LorvelGraph.h"

#include "graph/GestureText.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

namespace
{
const char* const highPassHelp = "A high-pass filter: takes out the low end below a point you then drag on the graph. It is "
                                 "not there until you switch it on.";
const char* const lowPassHelp = "A low-pass filter: takes out the top end above a point you then drag on the graph. It is "
                                "not there until you switch it on.";
} // namespace

// The raw value pointers are looked up once here, which spares the regular refresh a search by
// name.
LorvelGraph::LorvelGraph (LorvelProcessor& owner)
    : processor (owner)
    , settingsReader (owner.state)
    , spectrumMode (lorvelparams::lookUpRawValue (owner.state, "spectrum"))
    , rangeIndex (lorvelparams::lookUpRawValue (owner.state, "range"))
    , suppressorOn (lorvelparams::lookUpRawValue (owner.state, "supOn"))
    , liveOn (lorvelparams::lookUpRawValue (owner.state, "live"))
{
    // An opaque component promises JUCE that its painting covers its whole area.
    setOpaque (true);
    setTooltip (gesturetext::graphHelp());
    hpButton.setTooltip (highPassHelp);
    lpButton.setTooltip (lowPassHelp);
    // An attachment refers to both the state and the button, so it must be destroyed before either
    // of them.
    hpAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.state, "hpOn", hpButton);
    lpAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.state, "lpOn", lpButton);
    addAndMakeVisible (hpButton);
    addAndMakeVisible (lpButton);
    setWantsKeyboardFocus (true);
}

LorvelGraph::~LorvelGraph()
{
    // Covers a graph that is destroyed in the middle of a drag, when no mouseUp will follow.
    endInteraction();
}

juce::String LorvelGraph::freqText (double hz)
{
    // 440 gives "440 Hz", 1250 gives "1.25 kHz" and 12500 gives "12.5 kHz".
    if (hz < 1000.0)
        return juce::String (juce::roundToInt (hz)) + " Hz";
    return juce::String (hz / 1000.0, hz < 10000.0 ? 2 : 1) + " kHz";
}

void LorvelGraph::setPlain (const juce::String& id, float plainValue)
{
    // The host works with 0 to 1, so the plain value is converted first. An unknown id is ignored.
    if (auto* parameter = processor.state.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void LorvelGraph::beginGesture (const juce::String& id)
{
    if (auto* parameter = processor.state.getParameter (id))
        parameter->beginChangeGesture();
}

void LorvelGraph::endGesture (const juce::String& id)
{
    if (auto* parameter = processor.state.getParameter (id))
        parameter->endChangeGesture();
}

juce::StringArray LorvelGraph::idsOf (int node) const
{
    if (node >= 0 && node < lorvel::numBands)
    {
        // Callers index this list by number: 0 switch, 1 frequency, 2 gain, 3 Q, 4 type. Pass
        // filters share positions 0 and 1 but have their slope at 2, so a reordering would break
        // callers.
        juce::StringArray ids;
        for (const auto* suffix : { "on", "freq", "gain", "q", "type" })
            ids.add (lorvelparams::bandId (node, suffix));
        return ids;
    }
    if (node == highPassNode)
        return { "hpOn", "hpFreq", "hpSlope" };
    if (node == lowPassNode)
        return { "lpOn", "lpFreq", "lpSlope" };
    return {};
}

bool LorvelGraph::isOn (int node) const
{
    const auto ids = idsOf (node);
    return ! ids.isEmpty() && lorvelparams::isOn (rawValue (ids[0]));
}

void LorvelGraph::setOn (int node, bool on)
{
    const auto ids = idsOf (node);
    if (! ids.isEmpty())
        setWithGesture (ids[0], on ? 1.0f : 0.0f);
}

void LorvelGraph::select (int node)
{
    // Stored before the callback, so a listener that asks for the selection sees the new one; -1
    // means none.
    selected = node;
    if (onSelectionChange)
        onSelectionChange();
    repaint();
}

float LorvelGraph::rawValue (const juce::String& id) const
{
    const auto* value = processor.state.getRawParameterValue (id);
    // An unknown id reads as 0. Relaxed order is enough for one value, but says nothing about the
    // order of several.
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

int LorvelGraph::rangeChoice() const
{
    // Rounded and limited so that axis() can use it as an array index without a further check.
    return juce::jlimit (0, (int) lorvelparams::rangeChoicesDb.size() - 1, juce::roundToInt (lorvelparams::load (rangeIndex)));
}

PlotAxis LorvelGraph::axis() const
{
    return PlotAxis::forSize (getWidth(), getHeight(), lorvelparams::rangeChoicesDb[(size_t) rangeChoice()]);
}
