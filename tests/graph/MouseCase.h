#pragma once

#include "tests/graph/GraphRig.h"
#include "tests/graph/MouseEvents.h"
#include "tests/graph/ParameterRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

// A table case for the graph's mouse handling: it presses, drags, scrolls or picks on the graph and
// then compares, for every parameter, what changed and which change gestures were opened and
// closed, and when.
namespace mousecase
{
enum class Act
{
    move,
    down,
    drag,
    up,
    doubleClick,
    wheel,
    reversedWheel,
    pick // a menu item picked without showing the menu; the amount is the item's ID
};

/** A point on the graph: a node's position (plus an offset), a frequency and gain, or a strip item. */
struct Where
{
    int node = -1;
    float hz = 1000.0f, db = 0.0f;
    juce::Point<float> offset;
    int stripAction = 0;
};

inline Where onNode (int node, float dx = 0.0f, float dy = 0.0f)
{
    return { node, 0.0f, 0.0f, { dx, dy }, 0 };
}
inline Where at (float hz, float db, float dx = 0.0f)
{
    return { -1, hz, db, { dx, 0.0f }, 0 };
}
inline Where strip (int node, int action)
{
    return { node, 0.0f, 0.0f, {}, action };
}

struct Step
{
    Act act;
    Where where;
    juce::ModifierKeys mods {};
    float amount = 0.0f; // wheel movement or menu item ID
    int clicks = 1;
};

struct Change
{
    juce::String id;
    float value;
};

/** A gesture held open across steps: begun in one step, ended in another. */
struct Held
{
    juce::String id;
    int begin, end;
};

/** The audition expected right after one step. */
struct Solo
{
    int afterStep = -1; // -1: no audition at any time
    int mode = 0;
    float hz = 1000.0f, q = 1.0f;
};

struct Case
{
    const char* name;
    std::vector<std::pair<const char*, float>> preset;
    int selectBefore;
    std::vector<Step> steps;
    std::vector<Change> changes;
    std::vector<Held> held;
    int selectedAfter;
    Solo solo {};
};

/** The gestures a drag of the node holds: a band's on switch, frequency, gain and Q, or a pass filter's frequency. */
inline std::vector<Held> dragOf (int node, int begin, int end)
{
    if (node == 6)
        return { { "hpFreq", begin, end } };
    if (node == 7)
        return { { "lpFreq", begin, end } };
    std::vector<Held> held;
    for (const auto* suffix : { "on", "freq", "gain", "q" })
        held.push_back ({ lorvelparams::bandId (node, suffix), begin, end });
    return held;
}

inline std::vector<Held> operator+ (std::vector<Held> a, const std::vector<Held>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

/** Press and release twice, then the double click, as the framework delivers them. */
inline std::vector<Step> doubleClickAt (Where w)
{
    return { { Act::down, w, mouse::left }, { Act::up, w }, { Act::down, w, mouse::left, 0.0f, 2 }, { Act::up, w, {}, 0.0f, 2 }, { Act::doubleClick, w, {}, 0.0f, 2 } };
}

inline std::vector<Step> operator+ (std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

inline juce::Point<float> resolve (const LorvelGraph& graph, const PlotAxis& plot, const Where& w)
{
    if (w.stripAction != 0)
    {
        for (const auto& item : graph.toolItems (w.node))
            if (item.action == w.stripAction)
                return item.bounds.getCentre();
        ADD_FAILURE() << "no strip item " << w.stripAction;
    }
    const auto base = w.node >= 0 ? graph.nodePosition (w.node) : juce::Point<float> (plot.xOf (w.hz), plot.yOf (w.db));
    return base + w.offset;
}

inline bool menuHasItem (const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == id)
            return true;
    return false;
}

inline void play (LorvelGraph& graph, const Step& step, juce::Point<float> p, juce::Point<float>& downPosition)
{
    if (step.act == Act::down)
        downPosition = p;
    const auto e = mouse::event (graph, p, step.mods, downPosition, step.clicks, step.act == Act::drag);
    switch (step.act)
    {
        case Act::move:
            graph.mouseMove (e);
            break;
        case Act::down:
            graph.mouseDown (e);
            break;
        case Act::drag:
            graph.mouseDrag (e);
            break;
        case Act::up:
            graph.mouseUp (e);
            break;
        case Act::doubleClick:
            graph.mouseDoubleClick (e);
            break;
        case Act::wheel:
        case Act::reversedWheel:
            graph.mouseWheelMove (e, { 0.0f, step.amount, step.act == Act::reversedWheel, false, false });
            break;
        case Act::pick:
            EXPECT_TRUE (step.amount == 0.0f || menuHasItem (graph.menuFor (step.where.node), (int) step.amount)) << step.amount;
            graph.applyAction (step.where.node, (int) step.amount);
            break;
    }
}

inline void expectSolo (const LorvelProcessor& processor, const Solo& expected, const juce::String& when)
{
    EXPECT_EQ (processor.soloMode.load(), expected.mode) << when;
    EXPECT_NEAR (processor.soloFreq.load(), expected.hz, expected.hz * 0.002f) << when;
    EXPECT_NEAR (processor.soloQ.load(), expected.q, 1e-4f) << when;
}

inline void run (const Case& c)
{
    SCOPED_TRACE (c.name);
    GraphRig rig;
    for (const auto& [id, value] : c.preset)
        rig.set (id, value);
    rig.graph.select (c.selectBefore);

    std::vector<juce::Point<float>> points;
    for (const auto& step : c.steps)
        points.push_back (resolve (rig.graph, rig.plot(), step.where));

    ParameterRecorder recorder (rig.processor);
    juce::Point<float> downPosition;
    for (size_t i = 0; i < c.steps.size(); ++i)
    {
        recorder.step = (int) i;
        play (rig.graph, c.steps[i], points[i], downPosition);
        if ((int) i == c.solo.afterStep)
        {
            expectSolo (rig.processor, c.solo, "audition after step " + juce::String ((int) i));
        }
        else if (c.solo.afterStep < 0)
        {
            EXPECT_EQ (rig.processor.soloMode.load(), 0) << "step " << i;
        }
    }
    expectSolo (rig.processor, {}, "after the last step");
    EXPECT_EQ (rig.graph.selected, c.selectedAfter);
    EXPECT_EQ (rig.graph.dragNode, -1);

    const auto values = recorder.lastValues();
    EXPECT_EQ (values.size(), c.changes.size());
    for (const auto& change : c.changes)
    {
        const auto found = values.find (change.id);
        if (found == values.end())
            ADD_FAILURE() << change.id << " did not change";
        else
            EXPECT_NEAR (found->second, change.value, 0.011f + std::abs (change.value) * 0.002f) << change.id;
    }
    for (const auto& [id, value] : values)
        EXPECT_TRUE (std::any_of (c.changes.begin(), c.changes.end(), [&id = id] (const Change& ch)
                                  { return ch.id == id; }))
            << "unexpected change of " << id << " to " << value;

    // A single change brackets itself within one step around one value; anything else is a held gesture.
    juce::StringArray faults;
    auto expectedHeld = c.held;
    for (const auto& g : recorder.gestures (faults))
    {
        if (g.beginStep == g.endStep && g.values == 1)
            continue;
        const auto match = std::find_if (expectedHeld.begin(), expectedHeld.end(), [&g] (const Held& h)
                                         { return h.id == g.id && h.begin == g.beginStep && h.end == g.endStep; });
        if (match == expectedHeld.end())
            ADD_FAILURE() << "unexpected gesture on " << g.id << " from step " << g.beginStep << " to " << g.endStep
                          << " with " << g.values << " changes";
        else
            expectedHeld.erase (match);
    }
    for (const auto& h : expectedHeld)
        ADD_FAILURE() << "missing gesture on " << h.id << " from step " << h.begin << " to " << h.end;
    EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("; ");
}
} // namespace mousecase
