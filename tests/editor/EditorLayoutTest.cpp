#include "editor/EditorLayout.h"
#include "editor/LorvelEditor.h"
#include "processor/PluginProcessor.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

std::string describe (Rect r)
{
    return r.toString().toStdString();
}

/** A processor and its editor, as a host holds them. */
struct EditorRig
{
    TempHome home;
    LorvelProcessor processor;
    std::unique_ptr<LorvelEditor> editor { static_cast<LorvelEditor*> (processor.createEditorIfNeeded()) };
};
} // namespace

TEST (EditorSize, InitialSizeFollowsTheDisplayWithinItsLimits)
{
    struct Case
    {
        std::optional<Rect> userArea;
        juce::Point<int> expected;
    };
    const Case cases[] = {
        { Rect (0, 0, 1200, 800), { 1000, 578 } },
        { Rect (0, 0, 800, 600), { 736, 520 } }, // 0.84 × 600 = 504, raised to the minimum
        { Rect (0, 0, 1920, 1200), { 1000, 578 } },
        { Rect (0, 0, 500, 400), { 720, 520 } },
        { std::nullopt, { 1000, 578 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LorvelEditor::initialSize (c.userArea), c.expected)
            << (c.userArea ? describe (*c.userArea) : std::string ("no display"));
}

TEST (EditorSize, HostMayResizeWithinLimitsOnly)
{
    EditorRig rig;
    ASSERT_TRUE (rig.editor->isResizable());
    auto* constrainer = rig.editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    struct Case
    {
        Rect asked, allowed;
    };
    const Case cases[] = {
        { { 0, 0, 1200, 700 }, { 0, 0, 1200, 700 } },
        { { 0, 0, 300, 200 }, { 0, 0, 720, 520 } },
        { { 0, 0, 5000, 3000 }, { 0, 0, 2400, 1600 } },
        { { 0, 0, 719, 1601 }, { 0, 0, 720, 1600 } },
    };
    for (const auto& c : cases)
    {
        auto bounds = c.asked;
        constrainer->checkBounds (bounds, rig.editor->getBounds(), {}, false, false, false, false);
        EXPECT_EQ (bounds.getWidth(), c.allowed.getWidth()) << describe (c.asked);
        EXPECT_EQ (bounds.getHeight(), c.allowed.getHeight()) << describe (c.asked);
    }
}

TEST (EditorLayout, GraphRegionArithmetic)
{
    struct Case
    {
        int w, h;
        bool supShown;
        Rect frame, graph, sculpt, supPanel;
    };
    const Case cases[] = {
        // Default window: the graph sits 10 px inside the frame on every side.
        { 1000, 578, false, { 88, 58, 824, 430 }, { 98, 68, 804, 410 }, {}, {} },
        // Smallest window with the suppressor shown: card, gap, strip and gap under the graph.
        { 720, 520, true, { 88, 58, 544, 372 }, { 98, 68, 524, 60 }, { 98, 132, 524, 58 }, { 98, 194, 524, 226 } },
        // The suppressor's card takes two rows below 976 px and one row from there.
        { 975, 700, true, { 88, 58, 799, 552 }, { 98, 68, 779, 240 }, { 98, 312, 779, 58 }, { 98, 374, 779, 226 } },
        { 976, 700, true, { 88, 58, 800, 552 }, { 98, 68, 780, 332 }, { 98, 404, 780, 58 }, { 98, 466, 780, 134 } },
        // Below 408 px the region is laid out as if the window were 408 high.
        { 720, 300, false, { 88, 58, 544, 260 }, { 98, 68, 524, 240 }, {}, {} },
        { 720, 407, false, { 88, 58, 544, 260 }, { 98, 68, 524, 240 }, {}, {} },
        // Too short for the strip's full height: the strip takes what is left, the graph none.
        { 720, 300, true, { 88, 58, 544, 260 }, { 98, 68, 524, 0 }, { 98, 68, 524, 10 }, { 98, 82, 524, 226 } },
        // At 196 px or less the graph has no width; the frame's right edge stops at 64.
        { 196, 578, false, { 88, 58, 20, 430 }, { 98, 68, 0, 410 }, {}, {} },
        { 197, 578, false, { 88, 58, 21, 430 }, { 98, 68, 1, 410 }, {}, {} },
    };
    for (const auto& c : cases)
    {
        const auto r = graphRegionFor (c.w, c.h, c.supShown);
        const auto where = std::to_string (c.w) + " x " + std::to_string (c.h) + (c.supShown ? " with" : " without") + " the suppressor";
        EXPECT_EQ (describe (r.frame), describe (c.frame)) << where;
        EXPECT_EQ (describe (r.graph), describe (c.graph)) << where;
        if (c.supShown)
        {
            EXPECT_EQ (describe (r.sculpt), describe (c.sculpt)) << where;
            EXPECT_EQ (describe (r.supPanel), describe (c.supPanel)) << where;
        }
    }
}

TEST (EditorLayout, HeaderFollowsTheRightEdgeUntilItStopsAt64)
{
    struct Case
    {
        int w, right;
    };
    const Case cases[] = { { 1000, 936 }, { 720, 656 }, { 129, 65 }, { 128, 64 }, { 90, 64 } };
    for (const auto& c : cases)
        EXPECT_EQ (contentRight (c.w), c.right) << "width " << c.w;

    EditorRig rig;
    auto& e = *rig.editor;
    e.setSize (1000, 578);
    EXPECT_EQ (describe (e.themeButton.getBounds()), describe ({ 884, 20, 28, 28 }));
    EXPECT_EQ (describe (e.helpButton.getBounds()), describe ({ 850, 20, 28, 28 }));
    EXPECT_EQ (describe (e.deltaControl.getBounds()), describe ({ 206, 17, 62, 28 }));
    EXPECT_EQ (describe (e.liveControl.getBounds()), describe ({ 274, 17, 54, 28 }));
    EXPECT_EQ (describe (e.suppressToggle.getBounds()), describe ({ 340, 17, 96, 28 }));
    EXPECT_EQ (describe (e.spectrumSwitch.getBounds()), describe ({ 688, 21, 150, 26 }));
    EXPECT_EQ (describe (e.rangeSwitch.getBounds()), describe ({ 498, 21, 120, 26 }));
    EXPECT_EQ (describe (e.ioStrip.getBounds()), describe ({ 0, 500, 1000, 78 }));
    EXPECT_EQ (describe (e.inputMeter.getBounds()), describe ({ 0, 0, 64, 500 }));
    EXPECT_EQ (describe (e.outputMeter.getBounds()), describe ({ 936, 0, 64, 500 }));
}

TEST (EditorLayout, SuppressorShownAtTheSmallestWindow)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.setSize (720, 520);
    EXPECT_FALSE (e.sculpt.isVisible());
    EXPECT_FALSE (e.supPanel.isVisible());
    EXPECT_EQ (describe (e.graph.getBounds()), describe ({ 98, 68, 524, 352 }));

    e.showSuppressor (true);
    EXPECT_GT (e.getHeight(), 520) << "opening the card grows the window";
    e.setSize (720, 520); // and the host shrinks it back
    EXPECT_TRUE (e.sculpt.isVisible());
    EXPECT_TRUE (e.supPanel.isVisible());
    EXPECT_EQ (describe (e.graph.getBounds()), describe ({ 98, 68, 524, 60 }));
    EXPECT_EQ (describe (e.sculpt.getBounds()), describe ({ 98, 132, 524, 58 }));
    EXPECT_EQ (describe (e.supPanel.getBounds()), describe ({ 98, 194, 524, 226 }));
    EXPECT_EQ (e.graphFrame.getBottom() - e.supPanel.getBottom(), 10);

    // The cards stay above the graph, the suppressor's above the band card.
    const auto z = [&e] (juce::Component& c) { return e.getIndexOfChildComponent (&c); };
    EXPECT_GT (z (e.bandPanel), z (e.graph));
    EXPECT_GT (z (e.supPanel), z (e.bandPanel));
}

TEST (EditorLayout, HidingTheSuppressorGivesBackWhatItGrew)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.setSize (1000, 578);
    e.showSuppressor (true);
    const auto grown = e.grownBy;
    EXPECT_EQ (e.getHeight(), 578 + grown);
    e.setSize (1000, e.getHeight() + 30); // the user drags the corner meanwhile
    e.showSuppressor (false);
    EXPECT_EQ (e.getHeight(), 608);
    EXPECT_EQ (e.grownBy, 0);
    EXPECT_FALSE (e.supPanel.isVisible());
    EXPECT_EQ (describe (e.graph.getBounds()), describe ({ 98, 68, 804, 440 }));
}
