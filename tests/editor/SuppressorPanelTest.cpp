/*
 * Checks the suppressor's card in the editor window: where its controls sit, how the window makes
 * room for it, and how controls and parameters follow each other. Most tests build a fresh rig
 * with the card open and then work in one of two directions. Either a control is dragged or
 * clicked and a log shows what reached its parameter, or a parameter is set and a call to the
 * editor's tick() brings the controls, the status line and the graph up to date. The tests call
 * tick() themselves, so a set has to be followed by one before the controls are read.
 */
#include "editor/LorvelEditor.h"
#include "family/FamilyFont.h"
#include "processor/PluginProcessor.h"
#include "tests/support/GestureLog.h"
#include "tests/support/KnobDrag.h"
#include "tests/support/PixelTools.h"
#include "tests/support/RepaintCounter.h"
#include "tests/support/SetParameter.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
/** An editor of the given size with the suppressor's card open. */
struct SupRig
{
    SupRig (int width, int height)
    {
        editor->setSize (width, height);
        editor->showSuppressor (true);
    }

    // Finds a knob by its label because supKnobs is not in the order of the layout: Depth is entry
    // 0 yet stands in the third column. An unknown label is recorded as a failure and the first
    // knob is returned, since ADD_FAILURE lets the function go on and the reference needs
    // something to refer to.
    juce::Slider& knob (const char* label)
    {
        for (auto& k : editor->supKnobs)
            if (juce::String (k.label) == label)
                return k.slider;
        ADD_FAILURE() << "no knob " << label;
        return editor->supKnobs[0].slider;
    }

    // The order matters: home is built before the processor, and on the way out the editor goes
    // first, then the processor it works on, then home.
    TempHome home;
    LorvelProcessor processor;
    std::unique_ptr<LorvelEditor> editor { static_cast<LorvelEditor*> (processor.createEditorIfNeeded()) };
};

/** Paints the component as the window does when only `area` of it needs drawing. */
void paintClipped (juce::Component& component, juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    g.reduceClipRegion (area);
    component.paintEntireComponent (g, true);
}

/** Whether the display, if any, lets the window grow to the tallest height the card asks for. */
bool displayAllowsFullGrowth()
{
    // The growth test goes up to 600 + 160 = 760 px. A usable height of 864 px gives 760.32, cut
    // to 760, and passes; 863 px gives 759 and does not. With no primary display the answer is
    // yes.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display == nullptr || (int) (0.88 * display->userArea.getHeight()) >= 760;
}
} // namespace

TEST (SuppressorPanel, KnobsAndTogglesFollowTheLayoutOfEachWidth)
{
    struct Case
    {
        int width;
        const char* knob;
        juce::Rectangle<int> bounds;
        int cardHeight;
    };
    // The card is as wide as the graph, 196 px less than the window.
    const Case cases[] = {
        { 796, "Threshold", { 144, 40, 103, 70 }, 226 }, // narrow: k = (600 - 186) / 4
        { 796, "Depth", { 370, 40, 103, 70 }, 226 },
        { 796, "Attack", { 144, 132, 103, 70 }, 226 }, // the second row
        { 796, "To", { 473, 132, 103, 70 }, 226 },
        { 975, "Mix", { 476, 40, 104, 70 }, 226 }, // still narrow, knobs at their widest
        { 976, "Mix", { 371, 40, 69, 70 }, 134 },  // wide: k = (780 - 226) / 8, one row
        { 976, "To", { 687, 40, 69, 70 }, 134 },
        { 1296, "To", { 932, 40, 104, 70 }, 134 },
        { 1296, "Release", { 144 + 5 * 104 + 40, 40, 104, 70 }, 134 },
    };
    for (const auto& c : cases)
    {
        SupRig rig (c.width, 800);
        const auto& e = *rig.editor;
        EXPECT_EQ (rig.knob (c.knob).getBounds(), c.bounds) << c.width << " " << c.knob;
        EXPECT_EQ (e.supPanel.getHeight(), c.cardHeight) << c.width;
        // The toggles keep their column at the left, 28 px apart, whatever the width; only the
        // knobs move.
        EXPECT_EQ (e.supOnToggle.getBounds(), juce::Rectangle<int> (22, 40, 104, 24));
        EXPECT_EQ (e.listenToggle.getBounds(), juce::Rectangle<int> (22, 68, 104, 24));
        EXPECT_EQ (e.sidechainToggle.getBounds(), juce::Rectangle<int> (22, 96, 104, 24));
        EXPECT_TRUE (rig.knob (c.knob).isVisible() && e.supPanel.isVisible());
    }
}

TEST (SuppressorPanel, TogglesKeepTheirLongNamesAndShowShortTexts)
{
    SupRig rig (1000, 578);
    const auto& e = *rig.editor;
    // A JUCE button shows its name as its text until setButtonText() gives it another, and that
    // call leaves the name alone.
    EXPECT_EQ (e.listenToggle.getName(), "Listen to what is removed");
    EXPECT_EQ (e.listenToggle.getButtonText(), "Listen");
    EXPECT_EQ (e.sidechainToggle.getName(), "Make room for sidechain");
    EXPECT_EQ (e.sidechainToggle.getButtonText(), "Sidechain");
    EXPECT_EQ (e.supOnToggle.getButtonText(), "On");
}

TEST (SuppressorPanel, StatusLineNamesWhatTheSidechainModeIsDoing)
{
    struct Case
    {
        bool key, live, on, sidechain;
        const char* text;
    };
    // Without supKey there is no text. With it, Live wins over an available sidechain, and so does
    // a suppressor that is off; only when neither applies does the presence of a sidechain choose
    // between the last two texts.
    const Case cases[] = {
        { false, false, true, true, "" },
        { true, true, true, true, "off while Live is on" },
        { true, false, false, true, "turn Suppress on" },
        { true, false, true, true, "listening to sidechain" },
        { true, false, true, false, "no sidechain" },
    };
    for (const auto& c : cases)
    {
        SupRig rig (1000, 578);
        auto& e = *rig.editor;
        // Painted while supKey is still at its default, off, so this picture has no line and
        // serves as the background to compare with.
        const auto quiet = pixeltest::paint (e.supPanel);
        set (rig.processor, "supKey", c.key ? 1.0f : 0.0f);
        set (rig.processor, "live", c.live ? 1.0f : 0.0f);
        set (rig.processor, "supOn", c.on ? 1.0f : 0.0f);
        // This is a member of the processor and no parameter, so it is written directly. No tick
        // follows, because supStatusText() works from the current values when it is called.
        rig.processor.hasSidechain = c.sidechain;
        EXPECT_EQ (juce::String (e.supStatusText()), juce::String (c.text)) << c.text;

        // The line is drawn in its area, and only while there is one.
        const auto painted = pixeltest::paint (e.supPanel);
        const auto line = e.supStatusArea();
        int changed = 0;
        for (int y = line.getY(); y < line.getBottom(); ++y)
            for (int x = line.getX(); x < line.getRight(); ++x)
                changed += painted.getPixelAt (x, y) != quiet.getPixelAt (x, y) ? 1 : 0;
        // More than 20 changed pixels count as a line of text, so a few stray differences do not.
        // supKey alone decides what to expect, since each case with it on has a text.
        EXPECT_EQ (changed > 20, c.key) << c.text << ": " << changed << " pixels changed";
    }
}

// The status line stays clear of the knobs' headings and labels and of every control, in both forms
// of the card.
TEST (SuppressorPanel, StatusLineIsClearOfHeadingsLabelsAndControls)
{
    // Less 196 px, the first width gives a card of 704 px with two rows; the others are past the
    // change at 780 px and have one.
    for (const auto width : { 900, 1000, 1400, 2400 })
    {
        SupRig rig (width, 700);
        auto& e = *rig.editor;
        const auto status = e.supStatusArea();
        EXPECT_TRUE (e.supPanel.getLocalBounds().reduced (10).contains (status)) << width << ": " << status.toString();
        const auto widest = familyFont (11.5f, true).getStringWidthFloat ("listening to sidechain");
        EXPECT_GE ((float) status.getWidth(), widest) << width;
        for (auto* child : e.supPanel.getChildren())
            EXPECT_FALSE (child->getBounds().intersects (status)) << width << ": " << child->getName() << " " << child->getBounds().toString();
        for (const auto& k : e.supKnobs)
        {
            const auto b = k.slider.getBounds();
            // Labels and headings are worked out from the knob's bounds: for a knob at y = 40 the
            // label covers 24 to 38 and the heading 10 to 22, the heading being as wide as a pair
            // of knobs.
            const juce::Rectangle<int> label (b.getX(), b.getY() - 16, b.getWidth(), 14), heading (b.getX(), b.getY() - 30, 2 * b.getWidth(), 12);
            EXPECT_FALSE (label.intersects (status)) << width << ": label of " << k.label;
            EXPECT_FALSE (heading.intersects (status)) << width << ": heading over " << k.label;
        }
    }
}

TEST (SuppressorPanel, WindowGrowsByGrownByAndShrinksBackByIt)
{
    if (! displayAllowsFullGrowth())
        GTEST_SKIP() << "the display caps the growth";
    struct Case
    {
        juce::Point<int> size;
        int grown;
        std::optional<juce::Point<int>> resizedWhileOpen;
        juce::Point<int> closed;
    };
    // In the last row the resize to 700 px happens while the card is open. Closing takes off the
    // 90 px that were added, which gives 610, and does not go back to the 578 px from before.
    const Case cases[] = {
        { { 1000, 578 }, 90, std::nullopt, { 1000, 578 } },
        { { 900, 600 }, 160, std::nullopt, { 900, 600 } }, // a narrow card wants a taller window
        { { 900, 800 }, 0, std::nullopt, { 900, 800 } },   // already tall enough
        { { 1000, 578 }, 90, juce::Point<int> { 1000, 700 }, { 1000, 610 } },
    };
    for (const auto& c : cases)
    {
        TempHome home;
        LorvelProcessor processor;
        // Built by hand and not with SupRig, whose constructor would already have opened the card.
        const std::unique_ptr<LorvelEditor> editor { static_cast<LorvelEditor*> (processor.createEditorIfNeeded()) };
        editor->setSize (c.size.x, c.size.y);

        // A click flips the toggle and then calls onClick(). The test does both itself, the first
        // silently so that the handler runs only once.
        editor->suppressToggle.setToggleState (true, juce::dontSendNotification);
        editor->suppressToggle.onClick();
        EXPECT_EQ (editor->grownBy, c.grown) << c.size.toString();
        EXPECT_EQ (editor->getHeight(), c.size.y + c.grown);
        EXPECT_TRUE (editor->supPanel.isVisible());
        EXPECT_TRUE (editor->sculpt.isVisible());

        if (c.resizedWhileOpen.has_value())
            editor->setSize (c.resizedWhileOpen->x, c.resizedWhileOpen->y);
        editor->suppressToggle.setToggleState (false, juce::dontSendNotification);
        editor->suppressToggle.onClick();
        EXPECT_EQ (editor->getBounds().getBottomRight(), c.closed) << c.size.toString();
        EXPECT_EQ (editor->grownBy, 0);
        EXPECT_FALSE (editor->supPanel.isVisible());
        EXPECT_FALSE (editor->sculpt.isVisible());
    }
}

TEST (SuppressorPanel, KnobDragWritesItsParameterInsideOneGesture)
{
    // In the order of supKnobs, because the same index picks the id below.
    const char* labels[] = { "Depth", "Threshold", "Width", "Attack", "Release", "From", "To", "Mix" };
    for (size_t i = 0; i < std::size (labels); ++i)
    {
        SupRig rig (1000, 578);
        auto& knob = rig.knob (labels[i]);
        const auto id = rig.editor->supKnobs[i].id;
        const auto before = rig.processor.state.getRawParameterValue (id)->load();
        GestureLog log ({ rig.processor.state.getParameter (id) });

        // Up turns a knob up; one at its top (To, Mix) is turned down instead.
        dragKnob (knob, { 30.0f, 30.0f }, stepAwayFromTheEnd (knob, 15.0f));

        // A begin, at least one change and an end. The check is fatal because front() and back()
        // are undefined on an empty list.
        ASSERT_GE (log.events.size(), 3u) << id;
        EXPECT_EQ (log.events.front().kind, GestureLog::begin) << id;
        EXPECT_EQ (log.events.back().kind, GestureLog::end) << id;
        EXPECT_FALSE (log.slots (GestureLog::change).empty()) << id;
        EXPECT_EQ (log.slots (GestureLog::begin).size(), 1u) << id;
        EXPECT_TRUE (log.balanced()) << id;
        const auto after = rig.processor.state.getRawParameterValue (id)->load();
        EXPECT_NE (after, before) << id;
        // The values run from fractions of an octave to thousands of hertz, so the tolerance is
        // mostly relative: about 8 Hz at 8000 Hz, but 0.0004 at 0.3 oct.
        EXPECT_NEAR (after, knob.getValue(), 1.0e-3 * std::abs (after) + 1.0e-4) << id;
    }
}

TEST (SuppressorPanel, ToggleClickWritesItsParameterAsOneGesture)
{
    const std::pair<juce::ToggleButton LorvelEditor::*, const char*> cases[] = {
        { &LorvelEditor::supOnToggle, "supOn" }, { &LorvelEditor::listenToggle, "supDelta" }, { &LorvelEditor::sidechainToggle, "supKey" },
    };
    for (const auto& [member, id] : cases)
    {
        SupRig rig (1000, 578);
        auto& toggle = (*rig.editor).*member;
        GestureLog log ({ rig.processor.state.getParameter (id) });
        // Taken from the current state, so the click changes the value whichever way the parameter
        // starts.
        const auto on = ! toggle.getToggleState();
        toggle.setToggleState (on, juce::dontSendNotification); // what a click does before it calls back
        toggle.onClick();

        const std::vector<GestureLog::Kind> kinds { GestureLog::begin, GestureLog::change, GestureLog::end };
        ASSERT_EQ (log.events.size(), kinds.size()) << id;
        for (size_t n = 0; n < kinds.size(); ++n)
            EXPECT_EQ (log.events[n].kind, kinds[n]) << id;
        EXPECT_EQ (rig.processor.state.getRawParameterValue (id)->load() > 0.5f, on) << id;
    }
}

TEST (SuppressorPanel, ControlsFollowTheirParametersWithoutWritingBack)
{
    SupRig rig (1000, 578);
    auto& e = *rig.editor;
    std::vector<juce::AudioProcessorParameter*> watched;
    for (const auto* id : { "supDepth", "supThresh", "supWidth", "supAttack", "supRelease", "supLow", "supHigh", "supMix", "supOn", "supDelta", "supKey" })
        watched.push_back (rig.processor.state.getParameter (id));
    GestureLog log (watched);

    // Defaults first: what each text box shows for them.
    e.tick();
    // In the order of supKnobs. The unit depends on the value: 20 Hz stays in Hz, while 20000 Hz
    // reads 20.0 kHz.
    const char* defaults[] = { "30 %", "6.0 dB", "0.30 oct", "8.0 ms", "120 ms", "20 Hz", "20.0 kHz", "100 %" };
    for (size_t i = 0; i < e.supKnobs.size(); ++i)
        EXPECT_EQ (e.supKnobs[i].slider.getTextFromValue (e.supKnobs[i].slider.getValue()), juce::String (defaults[i])) << e.supKnobs[i].id;

    set (rig.processor, "supDepth", 55.0f);
    set (rig.processor, "supHigh", 8000.0f);
    set (rig.processor, "supOn", 1.0f);
    set (rig.processor, "supDelta", 1.0f);
    // Drops whatever the sets above have logged, so an event found after the tick was written by
    // the editor.
    log.events.clear();
    e.tick();
    EXPECT_DOUBLE_EQ (rig.knob ("Depth").getValue(), 55.0);
    EXPECT_NEAR (rig.knob ("To").getValue(), 8000.0, 0.01);
    EXPECT_TRUE (e.supOnToggle.getToggleState());
    EXPECT_TRUE (e.listenToggle.getToggleState());
    EXPECT_FALSE (e.sidechainToggle.getToggleState());
    EXPECT_TRUE (log.events.empty()) << log.events.size() << " events written back";
}

TEST (SuppressorPanel, LiveLocksTheCardAndSidechainModeSwapsTheThresholdHelp)
{
    SupRig rig (1000, 578);
    auto& e = *rig.editor;
    set (rig.processor, "supOn", 1.0f);
    const auto normalHelp = e.supKnobs[1].slider.getTooltip();

    // Locked first, then released, so the second pass proves that the enabled state, the full
    // opacity and the usual help come back.
    for (const auto live : { true, false })
    {
        set (rig.processor, "live", live ? 1.0f : 0.0f);
        set (rig.processor, "supKey", live ? 1.0f : 0.0f);
        e.tick();
        // Under Live the toggle shows off although supOn is still 1. Nothing sets supOn again, so
        // the toggle's return in the second pass comes from the kept parameter.
        EXPECT_EQ (e.supOnToggle.getToggleState(), ! live) << "supOn stays on underneath";
        for (juce::Component* c : { (juce::Component*) &e.supOnToggle, (juce::Component*) &e.listenToggle, (juce::Component*) &e.sidechainToggle })
        {
            EXPECT_EQ (c->isEnabled(), ! live) << c->getName();
            EXPECT_FLOAT_EQ (c->getAlpha(), live ? 0.4f : 1.0f) << c->getName();
        }
        for (auto& k : e.supKnobs)
        {
            EXPECT_EQ (k.slider.isEnabled(), ! live) << k.id;
            EXPECT_FLOAT_EQ (k.slider.getAlpha(), live ? 0.4f : 1.0f) << k.id;
        }
        EXPECT_EQ (e.supKnobs[1].slider.getTooltip() == normalHelp, ! live) << "Threshold help with supKey " << live;
    }
}

TEST (SuppressorPanel, TypedTextIsReadWithItsUnitAndTheRangeLimitsIt)
{
    SupRig rig (1000, 578);
    auto& to = rig.knob ("To");
    // getValueFromText() turns kHz into Hz and setValue() holds the result to the slider's range,
    // so 1.2 kHz, or 1200 Hz, lands on 2000.
    to.setValue (to.getValueFromText ("2.5 kHz"));
    EXPECT_DOUBLE_EQ (to.getValue(), 2500.0);
    to.setValue (to.getValueFromText ("1.2 kHz"));
    EXPECT_DOUBLE_EQ (to.getValue(), 2000.0); // below the range, which starts at 2 kHz
    auto& threshold = rig.knob ("Threshold");
    EXPECT_DOUBLE_EQ (threshold.getValueFromText ("-3 dB"), -3.0);
    EXPECT_DOUBLE_EQ (rig.knob ("Width").getValueFromText ("0.45 oct"), 0.45);
}

// Automation, a loaded state or the card's own Sidechain button: the line follows at the next tick,
// and only its own area is drawn again.
TEST (SuppressorPanel, StatusLineFollowsItsParametersWithinOneTickRepaintingOnlyItself)
{
    struct Step
    {
        const char* id;
        float value;
        const char* text;
    };
    // Each step changes one value on top of those before it, and hasSidechain stays false
    // throughout. After the first step the suppressor is off and the sidechain is missing too, and
    // the former is named. Live then wins over the missing sidechain, and switching it off brings
    // the earlier text back.
    const Step steps[] = {
        { "supKey", 1.0f, "turn Suppress on" }, { "supOn", 1.0f, "no sidechain" }, { "live", 1.0f, "off while Live is on" },
        { "live", 0.0f, "no sidechain" },       { "supKey", 0.0f, "" },
    };
    SupRig rig (1000, 578);
    auto& e = *rig.editor;
    // setCachedComponentImage() takes ownership, so the plain new is not leaked. From then on
    // repaint requests for the panel and its children pass through the counter.
    auto* counter = new RepaintCounter;
    e.supPanel.setCachedComponentImage (counter);
    e.tick();
    const auto statusArea = e.supStatusArea();
    // Counts requests for exactly the line's area. Others may come in the same tick, as when Live
    // greys the controls, so the total is not held to one.
    const auto statusRepaints = [&]
    { return std::count (counter->areas.begin(), counter->areas.end(), statusArea); };

    for (const auto& step : steps)
    {
        set (rig.processor, step.id, step.value);
        // A paint before the tick that covers only part of the card (a toggle's own repaint) shows
        // the line no better than before.
        paintClipped (e.supPanel, e.sidechainToggle.getBounds());
        // Cleared after that paint so that only the tick's own requests count. Had the partial
        // paint marked the new text as shown, the tick would find nothing to do and the count
        // would be 0.
        counter->clear();
        e.tick();
        EXPECT_EQ (juce::String (e.supStatusText()), juce::String (step.text)) << step.id << " " << step.value;
        EXPECT_EQ (statusRepaints(), 1) << step.id << " " << step.value;
        EXPECT_EQ (counter->wholeCount, 0) << step.id << " " << step.value << ": the whole card was repainted";

        counter->clear();
        e.tick();
        EXPECT_EQ (counter->count, 0) << "nothing changed, yet the card repainted after " << step.id;
    }

    // The sidechain's arrival is no parameter, and the line follows it too.
    set (rig.processor, "supKey", 1.0f);
    e.tick();
    counter->clear();
    rig.processor.hasSidechain = true;
    e.tick();
    EXPECT_EQ (juce::String (e.supStatusText()), juce::String ("listening to sidechain"));
    EXPECT_EQ (statusRepaints(), 1);
    // Passing null deletes the counter, so the pointer must not be used after this.
    e.supPanel.setCachedComponentImage (nullptr);
}

// Automation, a loaded state or an undo moves the points without the strip's mouse.
TEST (SuppressorPanel, SensitivityStripRedrawsWithinOneTickWhenItsPointsChangeElsewhere)
{
    SupRig rig (1000, 578);
    auto& e = *rig.editor;
    auto* counter = new RepaintCounter;
    e.sculpt.setCachedComponentImage (counter);
    e.tick();
    for (const auto k : { 0, 4, 9 })
    {
        counter->clear();
        e.tick();
        EXPECT_EQ (counter->count, 0) << "repainted with nothing changed";

        set (rig.processor, lorvel::sensitivityParamId (k), -6.0f - (float) k);
        // Painting one corner must not pass for the whole strip being up to date: the tick still
        // has to ask for its repaint.
        paintClipped (e.sculpt, { 0, 0, 20, 20 });
        e.tick();
        EXPECT_EQ (counter->count, 1) << "point " << k;
    }
    e.sculpt.setCachedComponentImage (nullptr);
}

TEST (SuppressorPanel, HeldKnobIsShownInTheGraphsReadoutAndFromAndToMarkTheRange)
{
    struct Case
    {
        const char* label;
        int kind;
        const char* text;
        bool range;
    };
    // The text is the label in capitals, two spaces and the value with its unit. From and To share
    // kind 5 and hand over both ends of the range, 150 and 8000, whichever of them is held; the
    // other two have kind 6 and leave both ends at 0.
    const Case cases[] = {
        { "Depth", 6, "DEPTH  30 %", false },
        { "Threshold", 6, "THRESHOLD  6.0 dB", false },
        { "From", 5, "FROM  150 Hz", true },
        { "To", 5, "TO  8.00 kHz", true },
    };
    for (const auto& c : cases)
    {
        SupRig rig (1000, 578);
        auto& e = *rig.editor;
        set (rig.processor, "supLow", 150.0f);
        set (rig.processor, "supHigh", 8000.0f);
        // Brings the sliders to 150 Hz and 8 kHz before the press; the tick after the press passes
        // the held knob on to the graph.
        e.tick();
        auto& knob = rig.knob (c.label);
        e.holdTracker.mouseDown (pixeltest::mouseAt (knob, { 10.0f, 10.0f }));
        e.tick();
        EXPECT_EQ (e.graph.focusKind, c.kind) << c.label;
        EXPECT_EQ (e.graph.focusText, juce::String (c.text)) << c.label;
        EXPECT_EQ (e.graph.focusFrom, c.range ? 150.0f : 0.0f) << c.label;
        EXPECT_EQ (e.graph.focusTo, c.range ? 8000.0f : 0.0f) << c.label;
        e.holdTracker.mouseUp (pixeltest::mouseAt (knob, { 10.0f, 10.0f }));
    }
}
