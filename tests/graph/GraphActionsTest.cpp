/*
 * Drives the graph through its menu and through synthetic mouse events, and checks what reaches
 * the processor. Menus are read item by item from `menuFor` instead of being shown, drags are
 * recorded as parameter gestures by `ParameterRecorder`, and hover state is read from the graph's
 * own fields. Recorders are created after the setup, so what they hold comes from the mouse events
 * or from the graph's destruction. Node numbers start at 0 while the parameter ids count bands
 * from 1, so node 2 belongs to the ids starting with "b3".
 */
#include "graph/GestureText.h"
#include "tests/graph/GraphRig.h"
#include "tests/graph/MouseEvents.h"
#include "tests/graph/ParameterRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
struct MenuLine
{
    int id; // 0 for a separator
    juce::String text;
    bool ticked;

    // Needed for comparing whole vectors of lines, so a missing, extra or reordered item fails as
    // well as a wrong one.
    bool operator== (const MenuLine& o) const { return id == o.id && text == o.text && ticked == o.ticked; }
};

// The key the menu names: option on a Mac, Alt on the desktops where the key says Alt.
#if JUCE_MAC
const juce::String dynamicItem { "Dynamic (or option-drag)" };
#else
const juce::String dynamicItem { "Dynamic (or Alt-drag)" };
#endif

// Lets GoogleTest print readable lines when two menus differ. It stands in the same namespace as
// `MenuLine` so that argument-dependent lookup finds it.
std::ostream& operator<< (std::ostream& os, const MenuLine& line)
{
    return os << line.id << " \"" << line.text << "\"" << (line.ticked ? " ticked" : "");
}
} // namespace

TEST (LorvelGraphActions, MenuOffersTheNodesChoicesWithTheCurrentOnesTicked)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> preset;
        int node;
        std::vector<MenuLine> lines;
    };
    // Item ids are 100 plus the band type and 200 plus the slope index, so a preset of type 2
    // ticks 102 and slope 4 ticks 204. The other rows check that a pass filter gets no band items
    // and that empty space offers only the whole-settings actions.
    const Case cases[] {
        {
            "a dynamic high shelf",
            { { "b2type", 2 }, { "b2dynOn", 1 } },
            1,
            { { 100, "Bell", false }, { 101, "Low shelf", false }, { 102, "High shelf", true }, { 103, "Notch", false }, { 0, "", false }, { 2, dynamicItem, true }, { 3, "Copy band", false }, { 4, "Paste band", false }, { 0, "", false }, { 1, "Remove", false } },
        },
        {
            "a static bell",
            {},
            2,
            { { 100, "Bell", true }, { 101, "Low shelf", false }, { 102, "High shelf", false }, { 103, "Notch", false }, { 0, "", false }, { 2, dynamicItem, false }, { 3, "Copy band", false }, { 4, "Paste band", false }, { 0, "", false }, { 1, "Remove", false } },
        },
        {
            "a low-pass at 36 dB/oct",
            { { "lpSlope", 4 } },
            7,
            { { 200, "6 dB/oct", false }, { 201, "12 dB/oct", false }, { 202, "18 dB/oct", false }, { 203, "24 dB/oct", false }, { 204, "36 dB/oct", true }, { 205, "48 dB/oct", false }, { 206, "72 dB/oct", false }, { 207, "96 dB/oct", false }, { 0, "", false }, { 1, "Remove", false } },
        },
        { "empty space", {}, -1, { { 5, "Copy all settings", false }, { 6, "Paste all settings", false } } },
    };
    for (const auto& c : cases)
    {
        GraphRig rig;
        for (const auto& [id, value] : c.preset)
            rig.set (id, value);

        std::vector<MenuLine> lines;
        // The iterator refers to the menu's items, so the menu has to be kept in a variable that
        // outlives the loop.
        const auto menu = rig.graph.menuFor (c.node);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // Holds for the paste items too, although nothing has been copied in this test.
            EXPECT_TRUE (item.isEnabled) << c.name << ": " << item.text;
            lines.push_back ({ item.itemID, item.text, item.isTicked });
        }
        EXPECT_EQ (lines, c.lines) << c.name;
    }
}

// The editor owns the graph, so closing the window mid-gesture destroys the graph without a mouse-up.
TEST (LorvelGraphActions, DestroyingTheGraphMidGestureClosesEveryGestureAndTheAudition)
{
    using namespace mouse;
    struct Case
    {
        const char* name;
        int node;
        juce::ModifierKeys mods;
        int openAfterDrag; // gestures open just before the window closes
    };
    // The modifier decides what a drag on the same band opens: four gestures for a plain or an
    // audition drag, five for the dynamic range. A pass filter drag opens one.
    const Case cases[] {
        { "a band drag", 2, left, 4 },
        { "an audition drag", 2, leftControl, 4 },
        { "a dynamic range drag", 2, leftOption, 5 },
        { "a pass filter drag", 6, left, 1 },
    };
    for (const auto& c : cases)
    {
        LorvelProcessor processor;
        set (processor, "b3on", 1.0f);
        set (processor, "hpOn", 1.0f);
        // Processor and recorder live outside the inner scope, so they outlast the graph and still
        // receive whatever its destructor sends.
        ParameterRecorder recorder (processor);
        {
            auto graph = std::make_unique<LorvelGraph> (processor);
            graph->setSize (816, 434);
            const auto from = graph->nodePosition (c.node);
            const auto to = from + juce::Point<float> (20.0f, -30.0f);
            graph->mouseDown (event (*graph, from, c.mods, from, 1, false));
            graph->mouseDrag (event (*graph, from.translated (6.0f, 0.0f), c.mods, from, 1, true));
            graph->mouseDrag (event (*graph, to, c.mods, from, 1, true));

            juce::StringArray faults;
            recorder.gestures (faults);
            // A gesture that has begun but not ended counts as a fault, so in the middle of the
            // drag the number of faults is the number of open gestures.
            EXPECT_EQ (faults.size(), c.openAfterDrag) << c.name << ": " << faults.joinIntoString ("; ");
            EXPECT_EQ (processor.soloMode.load() != 0, c.mods.isCtrlDown()) << c.name;
            // Events from here on carry step 1. As the graph is destroyed next, an end with that
            // step can only come from its destruction.
            recorder.step = 1;
        }

        juce::StringArray faults;
        const auto gestures = recorder.gestures (faults);
        EXPECT_TRUE (faults.isEmpty()) << c.name << ": " << faults.joinIntoString ("; ");
        for (const auto& g : gestures)
        {
            // A gesture may have opened and closed within one step; otherwise its end has to be
            // the one sent on destruction.
            EXPECT_TRUE (g.beginStep == g.endStep || g.endStep == 1) << c.name << ": " << g.id;
        }
        // The audition has to be fully reset and not just switched off, or the processor would
        // keep the dragged frequency and width with no graph left to clear them.
        EXPECT_EQ (processor.soloMode.load(), 0) << c.name;
        EXPECT_EQ (processor.soloFreq.load(), 1000.0f) << c.name;
        EXPECT_EQ (processor.soloQ.load(), 1.0f) << c.name;
    }
}

// The graph as the menu's target: the menu takes the window's scale and goes when the graph goes.
TEST (LorvelGraphActions, MenuIsShownAtTheMouseWithTheGraphAsItsTarget)
{
    GraphRig rig;
    const auto options = rig.graph.menuOptions();
    EXPECT_EQ (options.getTargetComponent(), &rig.graph);
    // In JUCE, setting a target component also sets the target area to that component's bounds.
    // The mouse position therefore has to be applied after it, or the menu would open around the
    // graph.
    EXPECT_TRUE (options.getTargetScreenArea().getWidth() <= 1 && options.getTargetScreenArea().getHeight() <= 1)
        << "at the mouse, not around the whole graph: " << options.getTargetScreenArea().toString();
}

// The texts that name the graph's gestures name the key as the keyboard says it, and the middle
// button where a desktop takes Alt-drag to move windows.
TEST (LorvelGraphText, HelpHintAndMenuNameTheKeyAndTheMiddleButton)
{
    GraphRig rig;
    rig.set ("b2on", 1.0f);
    juce::String menuText;
    const auto menu = rig.graph.menuFor (1);
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        menuText << it.getItem().text << "\n";
    const std::pair<const char*, juce::String> texts[] = {
        { "help", rig.graph.getTooltip() }, { "hint", gesturetext::hint() }, { "menu", menuText },
    };
#if JUCE_MAC
    const juce::String key = "option";
#else
    const juce::String key = "Alt";
    // Off a Mac, the Mac's name for the key must not appear in any of the three texts. The
    // comparison is case-sensitive, hence both spellings with a hyphen.
    for (const auto& [what, text] : texts)
        for (const auto* macOnly : { "option-", "Option-", " option " })
            EXPECT_FALSE (text.contains (macOnly)) << what << ": " << text;
#endif
    for (const auto& [what, text] : texts)
        EXPECT_TRUE (text.contains (key)) << what << ": " << text;
    EXPECT_TRUE (rig.graph.getTooltip().contains ("middle button")) << rig.graph.getTooltip();
    EXPECT_TRUE (gesturetext::hint().contains ("middle-drag")) << gesturetext::hint();
}

// A shown menu is a window of its own: this covers the press without one (headless); the window
// itself is for the tests that run on a desktop.
TEST (LorvelGraphActions, RightClickSelectsANodeAndChangesNothingUntilAPick)
{
    // Only without a display does the press go through without opening a real menu window.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        GTEST_SKIP() << "a display would show the menu for real";

    struct Case
    {
        const char* name;
        int node; // -1: empty space
        int selectedBefore;
    };
    for (const auto& c : { Case { "a band", 2, -1 }, Case { "the low-pass", 7, 2 }, Case { "empty space", -1, 2 } })
    {
        GraphRig rig;
        rig.set ("b3on", 1.0f);
        rig.set ("lpOn", 1.0f);
        rig.graph.select (c.selectedBefore);
        // 1000 Hz at +6 dB is empty because the untouched nodes sit on the 0 dB line, about 100 px
        // below.
        const auto p = c.node >= 0 ? rig.graph.nodePosition (c.node) : juce::Point<float> (rig.plot().xOf (1000.0), rig.plot().yOf (6.0f));
        // Created after the switches are set and the node is selected, so that an empty list means
        // the click itself wrote nothing.
        ParameterRecorder recorder (rig.processor);
        rig.graph.mouseDown (mouse::event (rig.graph, p, mouse::right, p, 1, false));
        rig.graph.mouseUp (mouse::event (rig.graph, p, {}, p, 1, false));
        // Empty space keeps the selection as it was.
        EXPECT_EQ (rig.graph.selected, c.node >= 0 ? c.node : c.selectedBefore) << c.name;
        EXPECT_TRUE (recorder.events.empty()) << c.name;
    }
}

TEST (LorvelGraphActions, HoverOpensTheStripOfAnOnNodeAndKeepsItWhileOnTheStrip)
{
    struct Case
    {
        const char* name;
        std::function<juce::Point<float> (const GraphRig&)> where; // nullptr: the pointer leaves the graph
        int hoverNode, toolNode, hoverTool;
    };
    // Returns a function that looks up the strip only when its step runs, as the item bounds
    // depend on where the node is in that rig. The index must be one of the strip's six items, 0
    // to 5.
    const auto item = [] (int index)
    {
        return [index] (const GraphRig& r)
        { return r.graph.toolItems (2)[(size_t) index].bounds.getCentre(); };
    };
    // One pointer path, each step starting from where the previous one left the state.
    const Case path[] {
        { "onto an on band", [] (const GraphRig& r)
          { return r.graph.nodePosition (2); },
          2, 2, -1 },
        { "onto its strip's third item", item (2), 2, 2, 2 },
        { "1 px left of its first item, still in the box", [item] (const GraphRig& r)
          { return item (0) (r).translated (-r.graph.toolItems (2)[0].bounds.getWidth() / 2.0f - 1.0f, 0.0f); },
          2, 2, 0 },
        { "onto its remove item", item (5), 2, 2, 5 },
        { "onto an off band", [] (const GraphRig& r)
          { return r.graph.nodePosition (3); },
          3, -1, -1 },
        { "onto empty space", [] (const GraphRig& r)
          { return juce::Point<float> (r.plot().xOf (1000.0), r.plot().yOf (6.0f)); },
          -1, -1, -1 },
        { "back onto the on band", [] (const GraphRig& r)
          { return r.graph.nodePosition (2); },
          2, 2, -1 },
        { "out of the graph", nullptr, -1, -1, -1 },
    };

    GraphRig rig;
    rig.set ("b3on", 1.0f);
    // The rig is shared by the steps on purpose: whether the strip stays open depends on the state
    // left by the previous move, so reordering the path changes what is tested.
    for (const auto& step : path)
    {
        // An empty `std::function` compares equal to nullptr, which marks the step where the
        // pointer leaves. That has to clear hover and strip, as no further move would arrive to do
        // it.
        if (step.where == nullptr)
        {
            rig.graph.mouseExit (mouse::event (rig.graph, {}, {}, {}, 1, false));
        }
        else
        {
            const auto p = step.where (rig);
            rig.graph.mouseMove (mouse::event (rig.graph, p, {}, p, 1, false));
        }
        EXPECT_EQ (rig.graph.hoverNode, step.hoverNode) << step.name;
        EXPECT_EQ (rig.graph.toolNode, step.toolNode) << step.name;
        EXPECT_EQ (rig.graph.hoverTool, step.hoverTool) << step.name;
    }
}
