/*
 * Checks the editor's header switches, theme button, text helpers and help texts. Switches are
 * tested in both directions: a pick becomes one gesture on its parameter, and a changed parameter
 * moves the switch on the next tick without being written back. The help tests open the window as
 * far as it goes, collect the visible controls by walking the component tree, and match them line
 * by line with the audit's output, so the walk and the audit must visit controls in the same
 * order.
 */
#include "editor/EditorText.h"
#include "editor/LorvelEditor.h"
#include "family/TooltipAudit.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "tests/support/GestureLog.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
struct EditorRig
{
    // Members are destroyed in reverse, so the editor goes before the processor and the home last.
    TempHome home;
    LorvelProcessor processor;
    std::unique_ptr<LorvelEditor> editor { static_cast<LorvelEditor*> (processor.createEditorIfNeeded()) };
};
} // namespace

TEST (EditorHeader, SwitchPickWritesItsIndexAsOneGesture)
{
    struct Case
    {
        const char* id;
        // A pointer to member lets one table name a control of the editor that each case builds
        // afresh; it is joined to that editor inside the loop.
        SegmentedSwitch LorvelEditor::*control;
        int pick;
    };
    const Case cases[] = {
        { "range", &LorvelEditor::rangeSwitch, 3 },
        { "range", &LorvelEditor::rangeSwitch, 0 },
        { "spectrum", &LorvelEditor::spectrumSwitch, 2 },
        { "spectrum", &LorvelEditor::spectrumSwitch, 0 },
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        auto& control = (*rig.editor).*c.control;
        // With a single parameter in the log, its slot is 0 in the checks below.
        GestureLog log ({ rig.processor.state.getParameter (c.id) });
        control.userPicked (c.pick);

        EXPECT_EQ (log.slots (GestureLog::begin), std::vector<int> { 0 }) << c.id << " pick " << c.pick;
        EXPECT_EQ (log.slots (GestureLog::end), std::vector<int> { 0 }) << c.id << " pick " << c.pick;
        EXPECT_EQ (log.slots (GestureLog::change), std::vector<int> { 0 }) << c.id << " pick " << c.pick;
        // Stops the test here on an empty log, since `front` and `back` below need at least one
        // event.
        ASSERT_FALSE (log.events.empty());
        EXPECT_EQ (log.events.front().kind, GestureLog::begin) << "the write sits inside its gesture";
        EXPECT_EQ (log.events.back().kind, GestureLog::end);
        EXPECT_TRUE (log.balanced());
        EXPECT_EQ (juce::roundToInt (rig.processor.state.getRawParameterValue (c.id)->load()), c.pick) << c.id;
    }
}

TEST (EditorHeader, SwitchesFollowTheirParametersWithoutWritingBack)
{
    EditorRig rig;
    auto& state = rig.processor.state;
    lorvelparams::setInUnits (state, "range", 2.0f);
    lorvelparams::setInUnits (state, "spectrum", 0.0f);
    // Created after the two writes above, so an event in it would come from the tick.
    GestureLog log ({ state.getParameter ("range"), state.getParameter ("spectrum") });

    rig.editor->tick();
    EXPECT_EQ (rig.editor->rangeSwitch.selected, 2);
    EXPECT_EQ (rig.editor->spectrumSwitch.selected, 0);
    EXPECT_TRUE (log.events.empty());
}

TEST (EditorTheme, ButtonFlipsThisWindowWithinOneTickAndTheNextWindowOpensInIt)
{
    EditorRig rig;
    const auto wasDark = rig.editor->look.dark;
    EXPECT_EQ (wasDark, rig.processor.themeState().isDark());

    rig.editor->themeButton.onClick(); // what a click runs (triggerClick would need a message loop)
    rig.editor->tick();
    EXPECT_NE (rig.editor->look.dark, wasDark);
    EXPECT_EQ (&rig.editor->getLookAndFeel(), &rig.editor->look);

    // The first window has to go before the next is requested: as long as it exists,
    // `createEditorIfNeeded` returns that same editor, which would then have two owners. The theme
    // therefore has to survive outside the window.
    rig.editor.reset();
    const std::unique_ptr<LorvelEditor> next { static_cast<LorvelEditor*> (rig.processor.createEditorIfNeeded()) };
    EXPECT_NE (next->look.dark, wasDark);
}

TEST (EditorText, GainText)
{
    // The sign depends on the rounded text: 0.04 becomes "0.0 dB" without a plus, while 0.05
    // rounds up to "+0.1 dB".
    const std::pair<double, const char*> cases[] = {
        { 0.5, "+0.5 dB" }, { 0.04, "0.0 dB" }, { 0.05, "+0.1 dB" }, { 3.0, "+3.0 dB" }, { -2.5, "-2.5 dB" }, { 0.0, "0.0 dB" }, { 24.0, "+24.0 dB" },
    };
    for (const auto& [db, text] : cases)
        EXPECT_EQ (gainText (db), juce::String (text)) << db;
}

TEST (EditorText, UseRangeOfKeepsTheParametersCentreInTheMiddle)
{
    struct Case
    {
        juce::NormalisableRange<float> range;
        float centre;
    };
    // Four ways to bend a range: a plain skew, a symmetric skew whose middle stays at (0.1 + 10) /
    // 2 = 5.05, none at all, and a pair of conversion functions. The last is logarithmic, so its
    // middle is the geometric mean, about 632.5.
    const Case cases[] = {
        { [] { juce::NormalisableRange<float> r (20.0f, 20000.0f); r.setSkewForCentre (632.0f); return r; }(), 632.0f },
        { juce::NormalisableRange<float> (0.1f, 10.0f, 0.0f, 0.3f, true), 5.05f }, // symmetric skew: the plain midpoint
        { juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f },
        { { 20.0f, 20000.0f, [] (float s, float e, float v) { return s * std::pow (e / s, v); }, [] (float s, float e, float v) { return std::log (v / s) / std::log (e / s); } },
          std::sqrt (20.0f * 20000.0f) },
    };
    for (const auto& c : cases)
    {
        juce::AudioParameterFloat parameter ({ "p", 1 }, "p", c.range, c.range.start);
        juce::Slider knob;
        useRangeOf (knob, parameter, 0.01);
        // The knob's half-way position must land on the parameter's centre. The tolerance is about
        // 0.064 for a centre of 632, and the fixed part keeps it above zero for a centre of 0.
        EXPECT_NEAR (knob.proportionOfLengthToValue (0.5), c.centre, 1.0e-4 * c.centre + 1.0e-3) << c.range.start << " to " << c.range.end;
        EXPECT_DOUBLE_EQ (knob.getMinimum(), c.range.start);
        EXPECT_DOUBLE_EQ (knob.getMaximum(), c.range.end);
        EXPECT_DOUBLE_EQ (knob.getInterval(), 0.01);
    }
}

TEST (EditorHelp, EveryControlShownHasAHelpTextAndTheAuditListsEachOnce)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.setSize (900, 700); // the suppressor card in two rows
    e.showSuppressor (true);
    lorvelparams::setInUnits (rig.processor.state, "b2dynOn", 1.0f);
    e.graph.select (1); // the band card in its fullest form
    // Hidden controls are skipped by the walk below, so without these checks a card that failed to
    // open would go untested unnoticed.
    ASSERT_TRUE (e.sculpt.isVisible());
    ASSERT_TRUE (e.dynKnobs[3].slider.isVisible());
    ASSERT_TRUE (e.supPanel.isVisible() && e.supKnobs[7].slider.isVisible());

    // Every control a user can reach, in the audit's order. A knob's own text box shares the knob's
    // help; one without any is part of the knob and not a control of its own.
    std::vector<juce::Component*> controls;
    std::vector<std::string> missing;
    // Held in a `std::function` because the lambda calls itself by name.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* c : parent.getChildren())
        {
            // Skips the component together with its children, so nothing inside a hidden panel is
            // collected.
            if (! c->isVisible() || c->getWidth() < 4 || c->getHeight() < 4)
                continue;
            auto* client = dynamic_cast<juce::TooltipClient*> (c);
            const auto inner = dynamic_cast<juce::Slider*> (&parent) != nullptr;
            if (client != nullptr && inner && client->getTooltip().isEmpty())
                continue;
            if (client != nullptr)
            {
                controls.push_back (c);
                // Gathered instead of checked on the spot, so one failure names each control that
                // lacks a text.
                if (client->getTooltip().isEmpty())
                    missing.push_back (family::runtimeTypeName (*c) + " \"" + c->getName().toStdString() + "\" in " + family::runtimeTypeName (parent));
            }
            // Children come after their parent has been recorded, which is the order the audit's
            // lines are matched in.
            visit (*c);
        }
    };
    visit (e);
    EXPECT_TRUE (missing.empty()) << ::testing::PrintToString (missing);

    // What OV_TIPS prints: one line per control, each with its own help text.
    const auto audit = juce::StringArray::fromLines (juce::String (family::tooltipAudit (e, 0)).trimEnd());
    // The loop below pairs lines and controls by index, so unequal numbers have to end the test
    // here.
    ASSERT_EQ ((size_t) audit.size(), controls.size()) << audit.joinIntoString ("\n");
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto tip = dynamic_cast<juce::TooltipClient*> (controls[i])->getTooltip();
        // A line starts with the control's type after any indentation and ends with two spaces and
        // the help text.
        EXPECT_TRUE (audit[(int) i].endsWith ("  " + tip)) << audit[(int) i];
        EXPECT_TRUE (audit[(int) i].trimStart().startsWith (family::runtimeTypeName (*controls[i])));
    }
    EXPECT_FALSE (audit.joinIntoString ("\n").contains ("NO HELP TEXT"));
    // Looks up known controls in the collected list: 0 would mean that the walk missed one, 2 that
    // it was listed twice.
    for (auto* toggle : { &e.supOnToggle, &e.listenToggle, &e.sidechainToggle })
        EXPECT_EQ (std::count (controls.begin(), controls.end(), toggle), 1) << toggle->getName();
    for (auto& k : e.supKnobs)
        EXPECT_EQ (std::count (controls.begin(), controls.end(), &k.slider), 1) << k.id;
}

// The help names no other product, no host that does not run here, and on Linux the key as the
// keyboard says it.
TEST (EditorHelp, TextsNameThisPlugInYourHostAndTheKeyAsTheKeyboardSaysIt)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // The same fully opened window as in the test before, so the audit reaches the texts of both
    // cards.
    e.setSize (900, 700);
    e.showSuppressor (true);
    lorvelparams::setInUnits (rig.processor.state, "b2dynOn", 1.0f);
    e.graph.select (1);
    const auto audit = juce::String (family::tooltipAudit (e, 0));

    for (const auto* wrong : { "compressor", "Logic" })
        EXPECT_FALSE (audit.contains (wrong)) << wrong;
#if ! JUCE_MAC
    // The search is case-sensitive, hence both spellings with a hyphen. The spaces around the last
    // one keep longer words such as "options" from matching.
    for (const auto* macOnly : { "option-", "Option-", " option " })
        EXPECT_FALSE (audit.contains (macOnly)) << macOnly;
#endif
    EXPECT_TRUE (e.deltaControl.getTooltip().contains ("what the plug-in is taking off")) << e.deltaControl.getTooltip();
    EXPECT_TRUE (e.supOnToggle.getTooltip().contains ("the plug-in tells your host, so your host keeps everything lined up"));
    EXPECT_TRUE (e.sidechainToggle.getTooltip().endsWith ("Pick the track in the plug-in's Side Chain menu in your host."));
}
