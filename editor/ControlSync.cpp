/*
 * Copies the processor's state into the editor's controls by polling. Each tick takes over a theme
 * change, drops a selection that has gone off, writes parameter values to the controls and then
 * works out which knob the graph should describe. Node values are read through pointers that
 * lookUpNodeValues() gathers, so syncing a node needs no search by id. The methods share
 * graph.selected, the node index, which is negative when nothing is selected.
 */
#include "editor/EditorLayout.h"
#include "editor/EditorText.h"
#include "editor/LorvelEditor.h"

#include "processor/PluginProcessor.h"

#include <tuple>

namespace
{
constexpr double knobTolerance = 0.000001;

void showChoice (SegmentedSwitch& control, int index)
{
    if (control.selected != index)
    {
        control.selected = index;
        control.repaint();
    }
}

void showToggle (juce::Button& toggle, bool on)
{
    // No notification, so showing a state does not run the toggle's click handler.
    toggle.setToggleState (on, juce::dontSendNotification);
}
} // namespace

float LorvelEditor::rawValue (juce::StringRef id, float fallback) const
{
    return valueOr (processor.state.getRawParameterValue (id), fallback);
}

void LorvelEditor::syncKnob (juce::Slider& knob, lorvelparams::RawValue raw)
{
    if (raw == nullptr || knob.isMouseButtonDown (true))
        return; // a knob in the user's hand is not fought; it catches up after release
    const auto value = (double) raw->load();
    // A parameter value finer than the knob's step, such as 440.123 on a step of 0.01, passes this
    // test on every tick, but setValue snaps it to the same 440.12 and changes nothing.
    if (std::abs (knob.getValue() - value) > knobTolerance)
        knob.setValue (value, juce::dontSendNotification);
}

void LorvelEditor::lookUpNodeValues()
{
    const auto raw = [this] (const juce::String& id) { return processor.state.getRawParameterValue (id); };
    for (int s = 0; s < (int) nodeValues.size(); ++s)
    {
        auto& node = nodeValues[(size_t) s];
        node.on = raw (idFor (s, "on", "On"));
        node.freq = raw (idFor (s, "freq", "Freq"));
        if (! isBand (s))
        {
            node.slope = raw (idFor (s, "", "Slope"));
            continue;
        }
        node.gain = raw (idFor (s, "gain", ""));
        node.q = raw (idFor (s, "q", ""));
        node.type = raw (idFor (s, "type", ""));
        node.dynOn = raw (dynId (s, "dynOn"));
        for (size_t k = 0; k < dynKnobs.size(); ++k)
            node.dyn[k] = raw (dynId (s, dynKnobs[k].id));
    }
}

void LorvelEditor::selectionChanged()
{
    updateVisibility();
    const auto s = graph.selected;
    if (s >= 0)
        if (const auto* freq = processor.state.getParameter (idFor (s, "freq", "Freq")))
            useRangeOf (freqKnob, *freq, 0.01);
    if (isBand (s))
    {
        if (const auto* q = processor.state.getParameter (idFor (s, "q", "")))
            useRangeOf (qKnob, *q, 0.01);
        for (auto& k : dynKnobs)
            if (const auto* p = processor.state.getParameter (dynId (s, k.id)))
                useRangeOf (k.slider, *p, 0.1);
    }
    // Comes after the ranges are set, because a slider clips and snaps a new value to the range it
    // has at that moment.
    syncControls();
    resized();
    repaint();
}

void LorvelEditor::syncControls()
{
    syncing = true;
    const auto s = graph.selected;
    const auto band = isBand (s);
    // With nothing selected, -1 becomes 0 just to keep the index valid; the node is read only
    // under the checks on s.
    const auto& node = nodeValues[(size_t) juce::jmax (s, 0)];

    syncSuppressorPanel();
    if (band)
        for (size_t k = 0; k < dynKnobs.size(); ++k)
            syncKnob (dynKnobs[k].slider, node.dyn[k]);

    // Lowers the flag while the layout is redone, then raises it again for the controls still to
    // be written.
    const auto relayout = [this]
    {
        syncing = false;
        updateVisibility();
        resized();
        repaint();
        syncing = true;
    };
    if (band)
    {
        const auto dynamic = valueOr (node.dynOn, 0.0f) > 0.5f;
        showToggle (dynamicToggle, dynamic);
        if (dynamic != dynShown)
            relayout();
    }
    else if (dynShown)
    {
        relayout();
    }

    // Choice values are floats: 1.8 rounds to segment 2, and 5 would be held at 3, the last one.
    showChoice (rangeSwitch, juce::jlimit (0, 3, juce::roundToInt (rawValue ("range", 0.0f))));
    showChoice (spectrumSwitch, juce::jlimit (0, 2, juce::roundToInt (rawValue ("spectrum", 0.0f))));

    if (s >= 0)
    {
        syncKnob (freqKnob, node.freq);
        showToggle (bandOnToggle, valueOr (node.on, 0.0f) > 0.5f);
    }
    if (band)
    {
        syncKnob (gainKnob, node.gain);
        syncKnob (qKnob, node.q);
        const auto type = juce::jlimit (0, 3, juce::roundToInt (valueOr (node.type, 0.0f)));
        showChoice (typeSwitch, type);
        const auto notch = type == 3; // a notch has no gain
        gainKnob.setEnabled (! notch);
        gainKnob.setAlpha (notch ? dimmedAlpha : 1.0f);
    }
    else if (s >= lorvel::numBands)
    {
        showChoice (slopeSwitch, juce::jlimit (0, 7, juce::roundToInt (valueOr (node.slope, 0.0f))));
    }

    syncing = false;
}

bool LorvelEditor::selectionWentOff (bool historyWalked) const
{
    const auto s = graph.selected;
    // The sign test comes first because it guards the index. For a node that is off, a band gives
    // true only after an undo or redo, any other node at once.
    if (s < 0 || valueOr (nodeValues[(size_t) s].on, 0.0f) > 0.5f)
        return false;
    // A band switched off stays selected, so that its card can switch it on again; but one an undo
    // or redo took away is gone as far as the user is concerned (the step that made it is undone).
    return ! isBand (s) || historyWalked;
}

void LorvelEditor::updateFocus()
{
    // Runs every tick: nothing here allocates unless a knob is in focus.
    struct Candidate
    {
        juce::Slider* knob;
        int kind;
        const char* name;
    };
    // The 3 counts the fixed knobs listed below; adding one there without raising it would write
    // past the end. Entries are tried in this order and the first match wins.
    std::array<Candidate, 3 + std::tuple_size_v<decltype (dynKnobs)> + std::tuple_size_v<decltype (supKnobs)>> order {};
    size_t n = 0;
    for (const auto& c : { Candidate { &freqKnob, 1, "Frequency" }, Candidate { &gainKnob, 2, "Gain" }, Candidate { &qKnob, 3, "Q" } })
        order[n++] = c;
    for (auto& k : dynKnobs)
        order[n++] = { &k.slider, 4, k.label };
    const juce::Slider* from = nullptr;
    const juce::Slider* to = nullptr;
    for (auto& k : supKnobs)
    {
        const auto isFrom = k.id == "supLow", isTo = k.id == "supHigh";
        if (isFrom)
            from = &k.slider;
        if (isTo)
            to = &k.slider;
        // Both ends of the range share kind 5, so holding either one gives the graph both values.
        order[n++] = { &k.slider, isFrom || isTo ? 5 : 6, k.label };
    }

    // While something is held, only that knob can match, even if the mouse passes over another; a
    // knob's child components count as the knob.
    const auto* held = holdTracker.held();
    const auto qualifies = [held] (juce::Slider& knob)
    { return held != nullptr ? (held == &knob || knob.isParentOf (held)) : knob.isMouseOverOrDragging (true); };

    int kind = 0;
    juce::String text;
    float lo = 0.0f, hi = 0.0f;
    for (const auto& c : order)
    {
        if (! qualifies (*c.knob))
            continue;
        kind = c.kind;
        text = juce::String (c.name).toUpperCase() + "  " + c.knob->getTextFromValue (c.knob->getValue());
        if (kind == 5 && from != nullptr && to != nullptr)
            lo = (float) from->getValue(), hi = (float) to->getValue();
        break;
    }

    if (text.isEmpty())
        text = graph.currentNotice();

    if (kind != graph.focusKind || text != graph.focusText || lo != graph.focusFrom || hi != graph.focusTo)
    {
        graph.focusKind = kind;
        graph.focusText = text;
        graph.focusFrom = lo;
        graph.focusTo = hi;
        graph.repaint();
    }
}

void LorvelEditor::tick()
{
    const auto dark = processor.themeState().isDark();
    if (dark != look.dark)
    {
        look.setDark (dark);
        sendLookAndFeelChange();
    }

    const auto walks = processor.history.walks();
    // The exchange stores the new count and returns the old, so an undo or redo counts on one tick
    // only: with 4 seen and 5 now the flag is true, on the next tick 5 meets 5 and it is false.
    // Deselecting before the sync lets the controls follow in the same tick.
    if (selectionWentOff (std::exchange (historyWalksSeen, walks) != walks))
        graph.select (-1);

    syncControls();
    updateFocus();
    editBar.refresh();
    graph.endKeyRunAfterPause();
    presetButton.refresh();

    graph.refresh();
    sculpt.refresh();
    refreshSupStatus();
    inputMeter.timerCallback();
    outputMeter.timerCallback();
    ioStrip.timerCallback();

    followGainMoved();
}
