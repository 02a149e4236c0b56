#include "editor/EditorLayout.h"
#include "editor/LorvelEditor.h"
#include "processor/PluginProcessor.h"
#include "tests/support/SetParameter.h"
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

TEST (EditorLayout, HidingTheSuppressorNeverLeavesTheWindowShorterThanBeforeItGrew)
{
    struct Case
    {
        juce::Point<int> start;
        int grows;     // what opening the card adds
        int resizedTo; // the height the host sets while the card is open
        int expected;
    };
    const Case cases[] = {
        { { 1000, 578 }, 90, 560, 578 },  // 560 - 90 would be 470, below the minimum
        { { 720, 520 }, 240, 520, 520 },  // 520 - 240 would be 280
        { { 1000, 578 }, 90, 600, 578 },  // 510: below where it was, though within the limits
        { { 1000, 578 }, 90, 700, 610 },  // taller than it grew to: only the growth comes off
        { { 1000, 578 }, 90, 668, 578 },  // untouched: back where it was
        { { 900, 800 }, 0, 700, 700 },    // never grew, so hiding changes nothing
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        auto& e = *rig.editor;
        e.setSize (c.start.x, c.start.y);
        e.showSuppressor (true);
        const auto where = std::to_string (c.start.x) + " x " + std::to_string (c.start.y) + ", resized to " + std::to_string (c.resizedTo);
        ASSERT_EQ (e.grownBy, c.grows) << where;
        e.setSize (c.start.x, c.resizedTo);
        e.showSuppressor (false);
        EXPECT_EQ (e.getHeight(), c.expected) << where;
        EXPECT_GE (e.getHeight(), LorvelEditor::minHeight) << where;
    }
}

namespace
{
/** Whether a click at the middle of the control reaches it (or one of its own children). */
bool reachable (LorvelEditor& e, juce::Component& control)
{
    const auto centre = e.getLocalPoint (&control, control.getLocalBounds().getCentre());
    const auto* hit = e.getComponentAt (centre);
    return hit != nullptr && (hit == &control || control.isParentOf (hit));
}

/** Whether a click at the point (in the window) lands on the band card or one of its controls. */
bool hitsCard (LorvelEditor& e, juce::Point<int> point)
{
    const auto* hit = e.getComponentAt (point);
    return hit != nullptr && (hit == &e.bandPanel || e.bandPanel.isParentOf (hit));
}

std::vector<juce::Component*> cardControls (LorvelEditor& e)
{
    std::vector<juce::Component*> controls { &e.freqKnob, &e.gainKnob, &e.qKnob, &e.bandOnToggle, &e.typeSwitch, &e.slopeSwitch, &e.dynamicToggle };
    for (auto& k : e.dynKnobs)
        controls.push_back (&k.slider);
    return controls;
}

struct NamedControl
{
    const char* name;
    juce::Component* control;

    /** Where the control is in the editor, also when it sits in a row of its own. */
    Rect bounds (LorvelEditor& e) const { return e.getLocalArea (control->getParentComponent(), control->getBounds()); }
};

std::vector<NamedControl> headerControls (LorvelEditor& e)
{
    return { { "delta", &e.deltaControl }, { "live", &e.liveControl }, { "suppress", &e.suppressToggle }, { "range", &e.rangeSwitch },
             { "spectrum", &e.spectrumSwitch }, { "help", &e.helpButton }, { "theme", &e.themeButton }, { "preset", &e.presetButton },
             { "undo", &e.editBar.undoButton }, { "redo", &e.editBar.redoButton }, { "A/B", &e.editBar.slotSwitch }, { "copy", &e.editBar.copyButton } };
}
} // namespace

TEST (EditorLayout, BandCardStaysInTheGraphFrameAndReachableAtEverySize)
{
    struct Form
    {
        const char* name;
        int node;
        bool dynamic;
    };
    const Form forms[] = { { "band", 0, false }, { "dynamic band", 0, true }, { "pass filter", 6, false } };
    const int widths[] = { 720, 800, 975, 976, 989, 990, 1000, 2400 };
    const int heights[] = { 520, 578, 600, 700, 1600 };

    for (const auto& form : forms)
        for (const auto supShown : { false, true })
        {
            EditorRig rig;
            auto& e = *rig.editor;
            e.setVisible (true);
            set (rig.processor, "hpOn", 1.0f);
            set (rig.processor, "b1dynOn", form.dynamic ? 1.0f : 0.0f);
            e.showSuppressor (supShown);
            e.graph.select (form.node);
            for (const auto w : widths)
                for (const auto h : heights)
                {
                    e.setSize (w, h);
                    const auto where = std::string (form.name) + (supShown ? ", suppressor shown, " : ", ") + std::to_string (w) + " x " + std::to_string (h);
                    ASSERT_TRUE (e.bandPanel.isVisible()) << where;
                    const auto card = e.bandPanel.getBounds();
                    EXPECT_TRUE (e.graphFrame.contains (card)) << where << ": card " << describe (card) << ", frame " << describe (e.graphFrame);
                    for (const auto& header : headerControls (e))
                    {
                        EXPECT_FALSE (card.intersects (header.bounds (e))) << where << ": " << header.name;
                    }
                    for (auto* control : cardControls (e))
                    {
                        if (control->isVisible())
                        {
                            EXPECT_TRUE (reachable (e, *control)) << where << ": " << control->getName() << " at " << describe (control->getBounds());
                        }
                    }
                    // All of the card's face takes clicks, even where it lies over the suppressor's card
                    // (a dynamic band's card in a short window); its shadow takes none.
                    const auto body = e.bandPanel.body();
                    for (const auto x : { body.getX() + 1, body.getCentreX(), body.getRight() - 2 })
                        for (const auto y : { body.getY() + 1, body.getBottom() - 2 })
                        {
                            EXPECT_TRUE (hitsCard (e, { x, y })) << where << ": the card's face at " << x << ", " << y;
                        }
                    for (const juce::Point<int> shadow : { body.getCentre().withX (body.getX() - 4), body.getCentre().withX (body.getRight() + 3),
                                                           body.getCentre().withY (body.getBottom() + 3) })
                    {
                        EXPECT_FALSE (hitsCard (e, shadow)) << where << ": the card's shadow at " << shadow.toString();
                    }
                }
        }
}

namespace
{
/** Where "RANGE" and "SPECTRUM" are drawn, left of their switches. */
std::vector<Rect> captionBoxes (const LorvelEditor& e)
{
    return { e.rangeSwitch.getBounds().withX (e.rangeSwitch.getX() - 52).withWidth (48),
             e.spectrumSwitch.getBounds().withX (e.spectrumSwitch.getX() - 68).withWidth (64) };
}
} // namespace

// Undo, redo, A/B and copy included: they live in the header too.
TEST (EditorLayout, HeaderControlsNeverCoverOneAnotherAndEverySegmentCanBeClicked)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.setVisible (true);

    for (int w = LorvelEditor::minWidth; w <= LorvelEditor::maxWidth; ++w)
    {
        e.setSize (w, 578);
        const auto where = "width " + std::to_string (w);
        const auto controls = headerControls (e);
        std::vector<std::pair<std::string, Rect>> boxes;
        for (const auto& c : controls)
        {
            boxes.emplace_back (c.name, c.bounds (e));
            ASSERT_LE (c.bounds (e).getBottom(), e.graphFrame.getY()) << where << ": " << c.name << " is in the header";
        }
        if (headerLayoutFor (e.getWidth()).captions)
            for (const auto& caption : captionBoxes (e))
                boxes.emplace_back ("caption", caption);

        for (size_t i = 0; i < boxes.size(); ++i)
        {
            ASSERT_TRUE (e.getLocalBounds().contains (boxes[i].second)) << where << ": " << boxes[i].first << " " << describe (boxes[i].second);
            for (size_t j = i + 1; j < boxes.size(); ++j)
                ASSERT_FALSE (boxes[i].second.intersects (boxes[j].second)) << where << ": " << boxes[i].first << " " << describe (boxes[i].second)
                                                                            << " and " << boxes[j].first << " " << describe (boxes[j].second);
        }

        for (auto* control : { &e.rangeSwitch, &e.spectrumSwitch, &e.editBar.slotSwitch })
        {
            const auto count = control->items.size();
            for (int k = 0; k < count; ++k)
            {
                const auto segment = control->getLocalBounds().withX (control->getWidth() * k / count).withWidth (control->getWidth() / count);
                ASSERT_GE (segment.getWidth(), 20) << where << ": segment " << control->items[k];
                const auto hit = e.getComponentAt (e.getLocalPoint (control, segment.getCentre()));
                ASSERT_EQ (hit, control) << where << ": segment " << control->items[k];
            }
        }
        for (const auto& c : controls)
            ASSERT_EQ (e.getComponentAt (c.bounds (e).getCentre()), c.control) << where << ": " << c.name;
    }

    // From 990 px on, the header is where it always was, captions and all.
    for (const auto w : { 990, 1000, 2400 })
    {
        e.setSize (w, 578);
        const auto right = contentRight (w);
        EXPECT_TRUE (headerLayoutFor (e.getWidth()).captions) << w;
        EXPECT_EQ (describe (e.spectrumSwitch.getBounds()), describe ({ right - 248, 21, 150, 26 })) << w;
        EXPECT_EQ (describe (e.rangeSwitch.getBounds()), describe ({ right - 438, 21, 120, 26 })) << w;
        EXPECT_EQ (describe (e.helpButton.getBounds()), describe ({ right - 86, 20, 28, 28 })) << w;
        EXPECT_EQ (describe (e.suppressToggle.getBounds()), describe ({ 340, 17, 96, 28 })) << w;
    }
}

// The editor paints the captions itself, under its controls: a caption dropped from the layout must
// not be painted either, or it shows through beside the Suppress toggle.
TEST (EditorLayout, HeaderCaptionsArePaintedOnlyWhereTheLayoutKeepsThem)
{
    EditorRig rig;
    auto& e = *rig.editor;
    for (const auto w : { 720, 800, 900, 937, 938, 989, 990, 1000, 2400 })
    {
        e.setSize (w, 578);
        juce::Image header (juce::Image::ARGB, w, 60, true);
        {
            juce::Graphics g (header);
            e.paint (g);
        }
        // The background's gradient runs top to bottom: along a row without ink every pixel is the same.
        for (const auto& box : captionBoxes (e))
        {
            auto ink = false;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    ink = ink || header.getPixelAt (x, y) != header.getPixelAt (box.getX(), y);
            EXPECT_EQ (ink, headerLayoutFor (w).captions) << "width " << w << ", caption at " << describe (box);
        }
    }
}
