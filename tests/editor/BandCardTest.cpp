/*
 * Drives the editor's card for the selected point without a message loop: the tests select a node,
 * change parameters or call the controls' handlers, and run `tick` by hand. Control flows both
 * ways. Knobs and switches write to the parameters, inside a gesture where a knob is dragged,
 * while changes from the host reach the controls on the next tick and must not be written back.
 * Layout is compared with exact pixel rectangles, so those checks depend on the window size the
 * rig sets.
 */
#include "editor/LorvelEditor.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "tests/support/GestureLog.h"
#include "tests/support/KnobDrag.h"
#include "tests/support/PixelTools.h"
#include "tests/support/SetParameter.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
/** An editor at its default size with one point selected, as a click on the graph leaves it. */
struct CardRig
{
    explicit CardRig (int node)
    {
        // The size is set before the selection, so the card is laid out for the window the
        // expected rectangles belong to.
        editor->setSize (1000, 578);
        select (node);
    }

    void select (int node)
    {
        // Writing the field runs no callback, so the handler is called by hand to bring the card
        // up to date. Nodes 0 to 5 stand for the ids b1 to b6, 6 for hp, 7 for lp, and -1 for no
        // selection.
        editor->graph.selected = node;
        editor->graph.onSelectionChange();
    }

    // Reads the value in the parameter's own units, not normalised to 0 .. 1. The id must name an
    // existing parameter.
    float raw (const char* id) const { return processor.state.getRawParameterValue (id)->load(); }

    /** The card's knob by its parameter suffix: "freq", "gain", "q" or a dynamic one ("dynRange"...). */
    juce::Slider& knob (const juce::String& suffix)
    {
        auto& e = *editor;
        for (auto& k : e.dynKnobs)
            if (suffix == k.id)
                return k.slider;
        // A suffix that matches nothing ends at the frequency knob, so a misspelt one in a table
        // drives that knob rather than failing here.
        return suffix == "gain" ? e.gainKnob : suffix == "q" ? e.qKnob : e.freqKnob;
    }

    // The order matters: the home exists before the processor is built, and since members are
    // destroyed in reverse, the editor is gone before the processor it refers to.
    TempHome home;
    LorvelProcessor processor;
    std::unique_ptr<LorvelEditor> editor { static_cast<LorvelEditor*> (processor.createEditorIfNeeded()) };
};

// Rectangles are compared as text, so a failed check prints their four numbers.
std::string describe (juce::Rectangle<int> r)
{
    return r.toString().toStdString();
}
} // namespace

TEST (BandCard, ComposesIdsFromTheSelection)
{
    struct Case
    {
        int sel;
        const char *band, *pass, *expected, *dyn;
    };
    // For a band the id is "b", the node plus one and the band name, so node 5 with "gain" gives
    // "b6gain". For a pass it is the prefix and the pass name. The empty strings in the last
    // column say that passes, and no selection, have no dynamic parameters.
    const Case cases[] = {
        { -1, "freq", "Freq", "", "" },
        { 0, "freq", "Freq", "b1freq", "b1dynOn" },
        { 5, "gain", "", "b6gain", "b6dynOn" },
        { 6, "freq", "Freq", "hpFreq", "" },
        { 7, "", "Slope", "lpSlope", "" },
        { 6, "gain", "", "hp", "" }, // names no parameter: writes do nothing
    };
    CardRig rig (-1);
    for (const auto& c : cases)
    {
        EXPECT_EQ (rig.editor->idFor (c.sel, c.band, c.pass), juce::String (c.expected)) << c.sel << " " << c.band;
        EXPECT_EQ (rig.editor->dynId (c.sel, "dynOn"), juce::String (c.dyn)) << c.sel;
    }
}

TEST (BandCard, FormFollowsTheSelection)
{
    struct Case
    {
        int node;
        bool dynamic;
        // Traced for the first row: the graph's centre is 98 + 402 = 500 and so is the card's, 243
        // + 257. The graph ends at 68 + 410 = 478, and 14 px above that is 464 = 342 + 122. The
        // other rows change width and height but keep both sums.
        juce::Rectangle<int> card;
        bool gain, type, slope, dynamicToggle, dynKnobs;
    };
    // The graph is (98, 68, 804, 410); the card is centred on it, its body 14 px above the graph's bottom.
    const Case cases[] = {
        { 2, false, { 243, 342, 514, 122 }, true, true, false, true, false },
        { 2, true, { 232, 296, 536, 168 }, true, true, false, true, true },
        { 6, false, { 259, 380, 482, 84 }, false, false, true, false, false },
        { 7, false, { 259, 380, 482, 84 }, false, false, true, false, false },
    };
    for (const auto& c : cases)
    {
        CardRig rig (-1);
        // Switched on before the selection, so the card takes its larger form when the node is
        // selected and no tick is needed. The id is fixed to b3 because the dynamic row of the
        // table uses node 2.
        if (c.dynamic)
            lorvelparams::setInUnits (rig.processor.state, "b3dynOn", 1.0f);
        rig.select (c.node);
        auto& e = *rig.editor;
        const auto where = "node " + std::to_string (c.node) + (c.dynamic ? " dynamic" : "");
        EXPECT_TRUE (e.bandPanel.isVisible()) << where;
        EXPECT_EQ (describe (e.bandPanel.getBounds()), describe (c.card)) << where;
        EXPECT_TRUE (e.freqKnob.isVisible()) << where;
        EXPECT_TRUE (e.bandOnToggle.isVisible()) << where;
        EXPECT_EQ (e.gainKnob.isVisible(), c.gain) << where;
        // Q has no column of its own: it is expected wherever the gain is, on bands and not on
        // passes.
        EXPECT_EQ (e.qKnob.isVisible(), c.gain) << where;
        EXPECT_EQ (e.typeSwitch.isVisible(), c.type) << where;
        EXPECT_EQ (e.slopeSwitch.isVisible(), c.slope) << where;
        EXPECT_EQ (e.dynamicToggle.isVisible(), c.dynamicToggle) << where;
        for (auto& k : e.dynKnobs)
            EXPECT_EQ (k.slider.isVisible(), c.dynKnobs) << where << " " << k.label;
    }

    CardRig none (-1);
    EXPECT_FALSE (none.editor->bandPanel.isVisible());
}

TEST (BandCard, DynamicRowSitsBelowTheKnobRow)
{
    CardRig rig (-1);
    lorvelparams::setInUnits (rig.processor.state, "b2dynOn", 1.0f);
    rig.select (1);
    auto& e = *rig.editor;
    // Coordinates are relative to the card. The columns are 122 px wide, so the Q knob shares x =
    // 266 with the third dynamic knob, and its bottom at 60 + 40 = 100 leaves 6 px to the dynamic
    // row at 106.
    EXPECT_EQ (describe (e.qKnob.getBounds()), describe ({ 266, 60, 122, 40 }));
    const int xs[] { 22, 144, 266, 388 };
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ (describe (e.dynKnobs[k].slider.getBounds()), describe ({ xs[k], 106, 122, 40 })) << k;
}

TEST (BandCard, KnobDragWritesOnlyItsParameterInsideOneGesture)
{
    struct Case
    {
        int node;
        bool dynamic;
        const char *knob, *id;
    };
    const Case cases[] = {
        { 2, false, "freq", "b3freq" },          { 2, false, "gain", "b3gain" },           { 2, false, "q", "b3q" },
        { 6, false, "freq", "hpFreq" },          { 4, true, "dynRange", "b5dynRange" },    { 4, true, "dynThresh", "b5dynThresh" },
        { 4, true, "dynAttack", "b5dynAttack" }, { 4, true, "dynRelease", "b5dynRelease" },
    };
    for (const auto& c : cases)
    {
        CardRig rig (-1);
        if (c.dynamic)
            set (rig.processor, "b5dynOn", 1.0f);
        rig.select (c.node);
        auto& knob = rig.knob (c.knob);
        ASSERT_TRUE (knob.isVisible()) << c.id;
        const auto before = rig.raw (c.id);
        // Created after the set-up above, so the log starts empty and holds just what the drag
        // causes.
        GestureLog log (everyParameter (rig.processor));
        // The log was given all parameters, and the checks below take a parameter's slot in it to
        // be its index in the processor.
        const auto slot = rig.processor.state.getParameter (c.id)->getParameterIndex();

        // The gesture opens with the press, before any value moves, and closes with the release.
        std::vector<size_t> countAfter;
        // The sign says which way the drag goes, so that a knob resting near one end of its range
        // still has room to move.
        const auto step = stepAwayFromTheEnd (knob, 12.0f);
        // The callback runs four times. Entry 0 is the event count after the press and entry 3
        // after the release; the two between belong to the movement.
        dragKnob (knob, { 20.0f, 20.0f }, step, [&] (const char*) { countAfter.push_back (log.events.size()); });

        ASSERT_EQ (countAfter.size(), 4u);
        EXPECT_EQ (countAfter[0], 1u) << c.id << ": the press writes only the gesture's begin";
        ASSERT_GE (log.events.size(), 3u) << c.id;
        EXPECT_EQ (log.events.front().kind, GestureLog::begin) << c.id;
        EXPECT_EQ (log.events.back().kind, GestureLog::end) << c.id;
        EXPECT_EQ (countAfter[3], countAfter[2] + 1) << c.id << ": the release writes only the gesture's end";
        EXPECT_EQ (log.slots (GestureLog::begin), std::vector<int> { slot }) << c.id;
        EXPECT_EQ (log.slots (GestureLog::end), std::vector<int> { slot }) << c.id;
        const auto changes = log.slots (GestureLog::change);
        EXPECT_FALSE (changes.empty()) << c.id;
        // Equal counts mean that each change in the log belongs to this parameter.
        EXPECT_EQ (std::count (changes.begin(), changes.end(), slot), (long) changes.size()) << c.id << ": another parameter was written";

        const auto after = rig.raw (c.id);
        // Screen y grows downwards, so a negative step is a drag upwards and must raise the value,
        // while a positive one must lower it.
        EXPECT_EQ (after > before, step < 0.0f) << c.id << " went from " << before << " to " << after;
        EXPECT_NE (after, before) << c.id;
        // The relative part of the tolerance serves large values such as frequencies, the fixed
        // part values close to zero.
        EXPECT_NEAR (after, knob.getValue(), 1.0e-3 * std::abs (after) + 1.0e-4) << c.id;
    }
}

TEST (BandCard, PassControlsEditThePassParameters)
{
    CardRig rig (6);
    auto& e = *rig.editor;
    // Bands and passes share one frequency knob, so its limits have to change with the selection;
    // these are the ones for node 6.
    EXPECT_DOUBLE_EQ (e.freqKnob.getMinimum(), 20.0);
    EXPECT_DOUBLE_EQ (e.freqKnob.getMaximum(), 1000.0);
    // The state is set silently and the handler then called directly, which stands in for a click:
    // the handler finds the new state and writes it to the parameter.
    e.bandOnToggle.setToggleState (true, juce::dontSendNotification);
    e.bandOnToggle.onClick();
    EXPECT_GT (rig.raw ("hpOn"), 0.5f);
    e.slopeSwitch.userPicked (4);
    EXPECT_EQ (juce::roundToInt (rig.raw ("hpSlope")), 4);
}

TEST (BandCard, HostAutomationMovesTheKnobsWithinOneTickWithoutWritingBack)
{
    CardRig rig (2);
    auto& e = *rig.editor;
    GestureLog log (everyParameter (rig.processor));
    set (rig.processor, "b3freq", 3000.0f);
    set (rig.processor, "b3gain", -7.5f);
    set (rig.processor, "b3q", 4.0f);
    set (rig.processor, "b3type", 3.0f);
    // The log also records the four writes above, and they must go before the tick so that what
    // remains would come from the editor.
    log.events.clear(); // the host's own writes
    e.tick();
    EXPECT_NEAR (e.freqKnob.getValue(), 3000.0, 0.5);
    EXPECT_NEAR (e.gainKnob.getValue(), -7.5, 0.01);
    EXPECT_NEAR (e.qKnob.getValue(), 4.0, 0.01);
    EXPECT_EQ (e.typeSwitch.selected, 3);
    // The gain knob is disabled and dimmed for this type but still follows its parameter, as the
    // -7.5 above shows.
    EXPECT_FALSE (e.gainKnob.isEnabled()) << "a notch has no gain";
    EXPECT_FLOAT_EQ (e.gainKnob.getAlpha(), 0.4f);
    EXPECT_EQ (log.events.size(), 0u) << "the editor wrote back to the host";

    // Going back to the first type checks that the dimming is undone and does not stick.
    set (rig.processor, "b3type", 0.0f);
    log.events.clear();
    e.tick();
    EXPECT_TRUE (e.gainKnob.isEnabled());
    EXPECT_FLOAT_EQ (e.gainKnob.getAlpha(), 1.0f);
    EXPECT_EQ (log.events.size(), 0u) << "the editor wrote back to the host";
}

TEST (BandCard, TurningDynamicOnGrowsTheCardWithinOneTick)
{
    CardRig rig (2);
    auto& e = *rig.editor;
    EXPECT_EQ (e.bandPanel.getWidth(), 514);
    EXPECT_EQ (e.bandPanel.getHeight(), 122);
    e.dynamicToggle.setToggleState (true, juce::dontSendNotification);
    e.dynamicToggle.onClick();
    EXPECT_GT (rig.raw ("b3dynOn"), 0.5f);
    // The click writes the parameter at once, but the card grows when the tick notices it; the
    // sizes are therefore checked after this call.
    e.tick();
    EXPECT_TRUE (e.dynShown);
    EXPECT_EQ (e.bandPanel.getWidth(), 536);
    EXPECT_EQ (e.bandPanel.getHeight(), 168);
    for (auto& k : e.dynKnobs)
        EXPECT_TRUE (k.slider.isVisible()) << k.label;
}

TEST (BandCard, SwitchingTheSelectedPassOffClearsTheSelection)
{
    CardRig rig (-1);
    lorvelparams::setInUnits (rig.processor.state, "hpOn", 1.0f);
    // Selected while the pass is on, so the check after the tick shows the selection being dropped
    // and not one that was missing from the start.
    rig.select (6);
    EXPECT_TRUE (rig.editor->bandPanel.isVisible());
    lorvelparams::setInUnits (rig.processor.state, "hpOn", 0.0f);
    rig.editor->tick();
    EXPECT_EQ (rig.editor->graph.selected, -1);
    EXPECT_FALSE (rig.editor->bandPanel.isVisible());
}

TEST (BandCard, TextsAndDoubleClickValues)
{
    CardRig rig (1);
    auto& e = *rig.editor;
    // Text has to be readable both with the name the knob puts in front, as here, and without it,
    // as in "-24 dB" below.
    EXPECT_EQ (e.qKnob.getValueFromText ("Q 2.5"), 2.5) << "the text as the knob shows it";
    EXPECT_EQ (e.qKnob.getTextFromValue (1.5), "Q 1.50");
    EXPECT_EQ (e.gainKnob.getTextFromValue (3.0), "+3.0 dB");
    EXPECT_EQ (e.dynKnobs[0].slider.getTextFromValue (-6.0), "Range -6.0 dB");
    EXPECT_EQ (e.dynKnobs[0].slider.getTextFromValue (2.0), "Range +2.0 dB");
    EXPECT_EQ (e.dynKnobs[1].slider.getTextFromValue (-30.0), "Threshold -30.0 dB");
    EXPECT_EQ (e.dynKnobs[2].slider.getTextFromValue (8.0), "Attack 8.0 ms");
    // A release of this length is shown without decimals, so 119.6 rounds to 120, while the attack
    // of 8.0 keeps one.
    EXPECT_EQ (e.dynKnobs[3].slider.getTextFromValue (119.6), "Release 120 ms");
    EXPECT_EQ (e.dynKnobs[1].slider.getValueFromText ("-24 dB"), -24.0);

    EXPECT_TRUE (e.qKnob.isDoubleClickReturnEnabled());
    EXPECT_EQ (e.qKnob.getDoubleClickReturnValue(), 1.0);
    EXPECT_EQ (e.gainKnob.getDoubleClickReturnValue(), 0.0);
    EXPECT_FALSE (e.freqKnob.isDoubleClickReturnEnabled());
    // In the order of `dynKnobs`: range, threshold, attack, release.
    const double dynDefaults[] { -6.0, -30.0, 8.0, 120.0 };
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ (e.dynKnobs[k].slider.getDoubleClickReturnValue(), dynDefaults[k]) << e.dynKnobs[k].label;
}

TEST (BandCard, HeldKnobIsShownInTheGraphsReadout)
{
    CardRig rig (1);
    auto& e = *rig.editor;
    lorvelparams::setInUnits (rig.processor.state, "b2gain", 3.0f);
    // This tick brings the knob to 3 dB before it is held, so the readout has the new value to
    // show.
    e.tick();
    // The tracker is handed the mouse event directly. The graph picks up the held knob on the
    // following tick and lets go of it on the tick after the release, hence one tick after each
    // event.
    e.holdTracker.mouseDown (pixeltest::mouseAt (e.gainKnob, { 10.0f, 10.0f }));
    e.tick();
    EXPECT_EQ (e.graph.focusKind, 2);
    EXPECT_EQ (e.graph.focusText, "GAIN  +3.0 dB");
    e.holdTracker.mouseUp (pixeltest::mouseAt (e.gainKnob, { 10.0f, 10.0f }));
    e.tick();
    EXPECT_EQ (e.graph.focusKind, 0);
    EXPECT_TRUE (e.graph.focusText.isEmpty());
}

TEST (BandCard, CaptionNamesTheSelection)
{
    // The caption sits in the card's top-left cell; light text on the light card changes its pixels.
    const auto captionInk = [] (int node)
    {
        // A new rig for each node, so nothing painted or selected earlier can affect the count.
        CardRig rig (node);
        auto image = pixeltest::paint (rig.editor->bandPanel);
        return pixeltest::countNear (image, { 22, 22, 36, 30 }, familyPalette (rig.editor->bandPanel).textDim, 60);
    };
    // Keeps the comparison below honest: a missing caption for node 2 would also differ from the
    // one for node 6.
    EXPECT_GT (captionInk (2), 0);
    EXPECT_NE (captionInk (6), captionInk (2)) << "HP and 3 are different captions";
}
