/*
 * Turns key presses into edits of the selected node. Arrow presses form a run: the first nudge of
 * a parameter opens its gesture, which stays open over the following nudges until endKeyRun closes
 * it. A nudge on another node, Tab, removal, Escape or a pause ends the run.
 */
#include "graph/LorvelGraph.h"

#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

// The keyboard on a selected node: nudges, the next or previous node, removal and deselection.
namespace
{
constexpr double semitones = 12.0, fineSteps = 48.0; // frequency steps per octave, plain and with shift
constexpr float gainStepDb = 0.5f, fineGainStepDb = 0.1f;
} // namespace

bool LorvelGraph::keyPressed (const juce::KeyPress& key)
{
    // Returning false leaves the key unused, so JUCE can offer it to other components.
    if (selected < 0)
        return false;

    const auto fine = key.getModifiers().isShiftDown();
    const auto code = key.getKeyCode();
    if (key.getModifiers().isCommandDown() || key.getModifiers().isAltDown())
        return false;

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        // From 440 Hz, one press to the right gives 440 * 2^(1/12), about 466 Hz; with shift it is
        // 2^(1/48), about 446 Hz.
        const auto octaves = (code == juce::KeyPress::rightKey ? 1.0 : -1.0) / (fine ? fineSteps : semitones);
        nudge (1, [octaves] (float hz) { return (float) (hz * std::pow (2.0, octaves)); });
    }
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        const auto sign = code == juce::KeyPress::upKey ? 1.0f : -1.0f;
        if (isBand (selected))
            nudge (2, [step = sign * (fine ? fineGainStepDb : gainStepDb)] (float db) { return db + step; });
        else
            nudge (2, [sign] (float slope) { return slope + sign; });
    }
    else if (code == juce::KeyPress::tabKey)
    {
        endKeyRun();
        select (nextOnNode (selected, fine ? -1 : 1));
    }
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        endKeyRun();
        const EditHistory::ScopedAction action (processor.history);
        applyAction (selected, removeAction);
        // A band stays selected after its removal, which keeps its node visible even when off; a
        // pass filter is deselected.
        if (! isBand (selected))
            select (-1);
    }
    else if (code == juce::KeyPress::escapeKey)
    {
        endKeyRun();
        select (-1);
    }
    else
    {
        return false;
    }
    repaint();
    return true;
}

void LorvelGraph::nudge (int idIndex, const std::function<float (float)>& change)
{
    if (keyRunNode != selected)
        endKeyRun();
    keyRunNode = selected;
    keyRunTime = juce::Time::getMillisecondCounterHiRes();

    // idIndex follows the order of idsOf: 1 is the frequency, 2 a band's gain or a pass filter's
    // slope index.
    const auto id = idsOf (selected)[idIndex];
    auto* parameter = processor.state.getParameter (id);
    if (parameter == nullptr)
        return;
    // Each id is listed once per run, so every beginGesture gets exactly one endGesture.
    if (! keyRunIds.contains (id))
    {
        keyRunIds.add (id);
        beginGesture (id);
    }
    const auto range = parameter->getNormalisableRange().getRange();
    setPlain (id, range.clipValue (change (rawValue (id))));
}

void LorvelGraph::endKeyRun()
{
    for (const auto& id : keyRunIds)
        endGesture (id);
    keyRunIds.clear();
    keyRunNode = -1;
}

void LorvelGraph::endKeyRunAfterPause()
{
    // Has to be called regularly, since no timer is started here; every nudge restarts the pause.
    if (keyRunNode >= 0 && juce::Time::getMillisecondCounterHiRes() - keyRunTime >= keyRunPauseMs)
        endKeyRun();
}

int LorvelGraph::nextOnNode (int from, int direction) const
{
    // Bands in frequency order, then the high-pass and the low-pass.
    std::vector<int> order;
    for (int band = 0; band < lorvel::numBands; ++band)
        if (isOn (band))
            order.push_back (band);
    // Bands at equal frequencies keep their number order, so Tab visits them in a repeatable
    // sequence.
    std::stable_sort (order.begin(), order.end(), [this] (int a, int b) { return rawValue (idsOf (a)[1]) < rawValue (idsOf (b)[1]); });
    for (const auto pass : { highPassNode, lowPassNode })
        if (isOn (pass))
            order.push_back (pass);
    if (order.empty())
        return -1;

    const auto at = std::find (order.begin(), order.end(), from);
    // A node that is off, or no node at all, starts at the front in either direction.
    if (at == order.end())
        return order.front();
    const auto count = (int) order.size();
    // Adding count keeps the index from going negative: stepping back from 0 among 3 nodes gives
    // (0 - 1 + 3) % 3 = 2.
    return order[(size_t) (((int) (at - order.begin()) + direction + count) % count)];
}
