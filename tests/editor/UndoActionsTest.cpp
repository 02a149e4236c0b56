/*
 * Checks that what is done in the editor window can be undone and redone in single steps, and how
 * the A/B slots, the graph's keys and pasting behave alongside that history. The rig calls the
 * mouse handlers directly and reads the parameters as normalised values, so whole states can be
 * compared before and after an action. History and slots live in the processor, while the
 * selection and the read-out belong to the editor, which catches up with changed parameters in
 * tick(). Nodes are counted from 0 and band parameters from 1, so node 2 is the band behind b3on.
 */
#include "editor/LorvelEditor.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "tests/graph/MouseEvents.h"
#include "tests/graph/ParameterRecorder.h"
#include "tests/support/KnobDrag.h"
#include "tests/support/PixelTools.h"
#include "tests/support/ParameterValues.h"
#include "tests/support/SetParameter.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
struct WindowRig
{
    WindowRig() { editor->setSize (1000, 578); }

    std::vector<float> values() const { return normalisedValues (processor); }

    LorvelGraph& graph() { return editor->graph; }

    void press (juce::Point<float> p, juce::ModifierKeys mods = mouse::left) { graph().mouseDown (mouse::event (graph(), p, mods, p, 1, false)); }
    // Here `from` is the point of the press and stays the same through a drag, since a JUCE mouse
    // event carries its mouse-down position along.
    void drag (juce::Point<float> p, juce::Point<float> from) { graph().mouseDrag (mouse::event (graph(), p, mouse::left, from, 1, true)); }
    void release (juce::Point<float> p, juce::Point<float> from) { graph().mouseUp (mouse::event (graph(), p, {}, from, 1, true)); }

    /** A press at `from`, two moves and the release at `to`. */
    void dragOnGraph (juce::Point<float> from, juce::Point<float> to)
    {
        press (from);
        drag ((from + to) / 2.0f, from);
        drag (to, from);
        release (to, from);
    }

    TempHome home;
    LorvelProcessor processor;
    std::unique_ptr<LorvelEditor> editor { static_cast<LorvelEditor*> (processor.createEditorIfNeeded()) };
};

} // namespace

// Every kind of action in the window is one step: one undo puts all 95 parameters back exactly and
// one redo brings the action's values back exactly, with every gesture begun and ended.
TEST (UndoActions, EachActionIsOneStepUndoneAndRedoneExactly)
{
    using Act = std::function<void (WindowRig&)>;
    const auto bandOn = [] (WindowRig& r) { set (r.processor, "b3on", 1.0f); };
    // An empty setup means that the action starts from the defaults. Calling an empty
    // std::function throws, hence the test for one in the loop.
    const struct
    {
        const char* name;
        Act setup;
        Act act;
    } cases[] {
        { "graph drag", bandOn, [] (WindowRig& r)
          {
              const auto from = r.graph().nodePosition (2);
              r.dragOnGraph (from, from.translated (60.0f, -40.0f));
          } },
        { "drag to create", {}, [] (WindowRig& r) { r.dragOnGraph ({ 300.0f, 120.0f }, { 340.0f, 90.0f }); } },
        { "card knob", bandOn, [] (WindowRig& r)
          {
              // The card's knobs act on the selected band, so band 3 is selected before the drag.
              r.graph().select (2);
              dragKnob (r.editor->gainKnob, { 20.0f, 20.0f }, stepAwayFromTheEnd (r.editor->gainKnob, 12.0f));
          } },
        { "switch", {}, [] (WindowRig& r) { r.editor->rangeSwitch.onPick (3); } },
        { "menu pick", bandOn, [] (WindowRig& r)
          {
              // Stays open until the lambda returns, so what applyAction() writes is closed as one
              // step before the undo.
              const EditHistory::ScopedAction action (r.processor.history);
              r.graph().applyAction (2, LorvelGraph::typeActionBase + lorvel::notch);
          } },
        { "double-click delete", bandOn, [] (WindowRig& r)
          {
              // A double-click follows an ordinary press and release at the same spot. Those must
              // not leave a step of their own, or one undo would not reach the state before.
              const auto p = r.graph().nodePosition (2);
              r.press (p);
              r.release (p, p);
              r.graph().mouseDoubleClick (mouse::event (r.graph(), p, {}, p, 2, false));
          } },
        { "sculpt stroke", {}, [] (WindowRig& r)
          {
              auto& sculpt = r.editor->sculpt;
              // The strip gets a size first, because the positions from yFor() and pointX() are
              // asked for next and the card has not been opened here.
              sculpt.setBounds (0, 0, 500, 120);
              const auto y = sculpt.yFor (-9.0f);
              sculpt.mouseDown (pixeltest::mouseAt (sculpt, { sculpt.pointX (2), y }));
              for (int k = 3; k <= 6; ++k)
                  sculpt.mouseDrag (pixeltest::mouseAt (sculpt, { sculpt.pointX (k), y }));
              sculpt.mouseUp (pixeltest::mouseAt (sculpt, { sculpt.pointX (6), y }));
          } },
        { "wheel run", bandOn, [] (WindowRig& r)
          {
              const auto p = r.graph().nodePosition (2);
              // Nothing marks the end of these four wheel moves, unlike the key run below, and
              // still one undo has to take back all four.
              for (int i = 0; i < 4; ++i)
                  r.graph().mouseWheelMove (mouse::event (r.graph(), p, {}, p, 0, false), { 0.0f, 0.1f, false, false, false });
          } },
        { "keyboard run", bandOn, [] (WindowRig& r)
          {
              r.graph().select (2);
              // The keys to the right and left move one parameter and the key up another, so a
              // single step has to cover both.
              for (const auto code : { juce::KeyPress::rightKey, juce::KeyPress::rightKey, juce::KeyPress::upKey, juce::KeyPress::leftKey })
                  EXPECT_TRUE (r.graph().keyPressed (juce::KeyPress (code)));
              r.graph().endKeyRun(); // as the pause after the last key does
          } },
        { "paste", [] (WindowRig& r)
          {
              set (r.processor, "b3on", 1.0f);
              set (r.processor, "b3gain", -4.5f);
          },
          [] (WindowRig& r)
          {
              // Stands in for the system clipboard. The callbacks hold it by reference, so the
              // copy and the paste both have to happen inside this function.
              juce::String clipboard;
              r.graph().copyText = [&] (const juce::String& text) { clipboard = text; };
              r.graph().pastedText = [&] { return clipboard; };
              r.graph().applyAction (2, LorvelGraph::copyBandAction);
              r.graph().applyAction (4, LorvelGraph::pasteBandAction);
          } },
        { "A/B switch", [] (WindowRig& r)
          {
              // Leaves slot B active with values unlike those of A. The action is the switch back
              // to A, and its undo has to restore B's values.
              r.processor.abSlots.switchSlot();
              r.editor->rangeSwitch.onPick (0);
              set (r.processor, "b5gain", 7.5f);
          },
          [] (WindowRig& r) { r.processor.abSlots.switchSlot(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WindowRig rig;
        if (c.setup)
            c.setup (rig);
        // Taken after the setup, so an undo that reached too far and took back the setup as well
        // would fail the comparison.
        const auto before = rig.values();
        // Listens until the end of the case, so the gestures of the undo and the redo are checked
        // along with those of the action.
        ParameterRecorder recorder (rig.processor);

        c.act (rig);
        const auto after = rig.values();
        // Without this check an action that did nothing could pass the comparisons below.
        EXPECT_FALSE (differingIds (rig.processor, before, after).isEmpty()) << "the action changed something";

        ASSERT_TRUE (rig.processor.history.canUndo());
        rig.processor.history.undo();
        EXPECT_EQ (differingIds (rig.processor, rig.values(), before), juce::StringArray()) << "after undo";
        rig.processor.history.redo();
        EXPECT_EQ (differingIds (rig.processor, rig.values(), after), juce::StringArray()) << "after redo";

        juce::StringArray faults;
        recorder.gestures (faults);
        EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("; ");
    }
}

// The history and the slots belong to the instance: a closed and reopened window undoes what the
// first one did.
TEST (UndoActions, HistorySurvivesTheWindow)
{
    WindowRig rig;
    const auto before = rig.values();
    rig.dragOnGraph ({ 300.0f, 120.0f }, { 340.0f, 90.0f });
    // createEditorIfNeeded() returns the editor that is already open, so the old one has to be
    // deleted first; a single reset with the new pointer would only get the same editor back.
    rig.editor.reset();
    rig.editor.reset (static_cast<LorvelEditor*> (rig.processor.createEditorIfNeeded()));
    // The buttons take their state from the history on a tick, so one is needed here and again
    // after the undo.
    rig.editor->tick();
    EXPECT_TRUE (rig.editor->editBar.undoButton.isEnabled());
    EXPECT_FALSE (rig.editor->editBar.redoButton.isEnabled());
    EXPECT_TRUE (EditBar::handleKey (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0), rig.processor.history));
    EXPECT_EQ (rig.values(), before);
    rig.editor->tick();
    EXPECT_FALSE (rig.editor->editBar.undoButton.isEnabled());
    EXPECT_TRUE (rig.editor->editBar.redoButton.isEnabled());
}

// An off band shows no point and no card: a selected band switched off by an undo or by automation
// is no longer selected at the next tick. One switched off with its card's On switch stays, so the
// card can switch it on again.
TEST (UndoActions, ASelectedBandSwitchedOffElsewhereIsDeselected)
{
    using Act = std::function<void (WindowRig&)>;
    const struct
    {
        const char* name;
        Act switchOff;
        bool staysSelected;
    } cases[] {
        { "undoing its creation", [] (WindowRig& r) { r.processor.history.undo(); }, false },
        { "automation", [] (WindowRig& r) { set (r.processor, "b1on", 0.0f); }, false },
        { "its card's On switch", [] (WindowRig& r)
          {
              // Goes through the card's own handler, which sets this case apart: the band ends up
              // off just as with automation, yet it keeps its selection.
              r.editor->bandOnToggle.setToggleState (false, juce::dontSendNotification);
              r.editor->bandOnToggle.onClick();
          },
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WindowRig rig;
        rig.dragOnGraph ({ 300.0f, 120.0f }, { 340.0f, 90.0f });
        rig.editor->tick();
        ASSERT_EQ (rig.graph().selected, 0) << "the new band is band 1, selected";
        ASSERT_TRUE (rig.editor->bandPanel.isVisible());

        c.switchOff (rig);
        rig.editor->tick();
        ASSERT_FALSE (rig.graph().isOn (0));
        EXPECT_EQ (rig.graph().selected, c.staysSelected ? 0 : -1);
        EXPECT_EQ (rig.editor->bandPanel.isVisible(), c.staysSelected);
    }
}

// The listening controls are no settings: a switch between A and B leaves them as they are.
TEST (UndoActions, SlotsLeaveTheListeningControlsAlone)
{
    WindowRig rig;
    auto& slots = rig.processor.abSlots;
    slots.switchSlot();
    EXPECT_EQ (slots.active(), 1);
    // b1gain is the counterpart, an ordinary setting that has to differ between the slots and so
    // proves that the switch took place.
    for (const auto* id : { "b1gain", "bypass", "delta", "supDelta" })
        set (rig.processor, id, 1.0f);
    const auto onB = rig.values();

    slots.switchSlot();
    EXPECT_EQ (slots.active(), 0);
    EXPECT_EQ (differingIds (rig.processor, onB, rig.values()), juce::StringArray ({ "b1gain" }));
    for (const auto* id : { "bypass", "delta", "supDelta" })
        EXPECT_EQ (rig.processor.state.getRawParameterValue (id)->load(), 1.0f) << id;

    slots.switchSlot();
    EXPECT_EQ (rig.values(), onB);
    rig.processor.history.undo();
    EXPECT_EQ (slots.active(), 0) << "undoing a switch switches back";
}

// A run of nudges holds one gesture per parameter and stays within the ranges; Tab walks the nodes
// that are on, bands by frequency, then the pass filters; keys the graph does not use are left alone.
TEST (UndoActions, KeysOnTheGraph)
{
    WindowRig rig;
    set (rig.processor, "b2on", 1.0f);
    set (rig.processor, "b5on", 1.0f);
    set (rig.processor, "b5freq", 150.0f); // below band 2's 250 Hz
    set (rig.processor, "lpOn", 1.0f);
    // Only 0.2 below the top of the range, so the three nudges up have to stop at exactly 24.0,
    // and each press is still reported as handled.
    set (rig.processor, "b2gain", 23.8f);
    auto& graph = rig.graph();

    EXPECT_FALSE (graph.keyPressed (juce::KeyPress (juce::KeyPress::upKey))) << "nothing selected";
    graph.select (1);
    ParameterRecorder recorder (rig.processor);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (graph.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (graph.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (graph.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    // Ends the run, and with it the gestures it holds open, before they are counted.
    graph.endKeyRun();
    EXPECT_EQ (rig.processor.state.getRawParameterValue ("b2gain")->load(), 24.0f);
    // With Shift the right key moves by 1/48 octave: 250 * 2^(1/48) is about 253.64 Hz.
    EXPECT_NEAR (rig.processor.state.getRawParameterValue ("b2freq")->load(), 250.0 * std::pow (2.0, 1.0 / 48.0), 0.01);
    juce::StringArray faults;
    const auto gestures = recorder.gestures (faults);
    EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("; ");
    EXPECT_EQ (gestures.size(), 2u) << "one gesture per parameter for the whole run";

    // Node 4 at 150 Hz comes first, then node 1 at 250 Hz, then node 7, the filter behind lpOn.
    // The walk wraps at both ends: forward from 7 is 4 and backward from 4 is 7. From -1, with
    // nothing selected, a step forward starts at the lowest band.
    const struct
    {
        int from, direction, to;
    } walks[] { { 4, 1, 1 }, { 1, 1, 7 }, { 7, 1, 4 }, { 4, -1, 7 }, { -1, 1, 4 } };
    for (const auto& w : walks)
        EXPECT_EQ (graph.nextOnNode (w.from, w.direction), w.to) << w.from << " " << w.direction;

    graph.select (4);
    // Delete switches the band off and clears the selection at once, with no tick in between.
    EXPECT_TRUE (graph.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (rig.processor.state.getRawParameterValue ("b5on")->load(), 0.0f);
    EXPECT_EQ (graph.selected, -1);
}

// A paste of text that is not ours changes nothing, makes no step and says why in the read-out.
TEST (UndoActions, AForeignPasteChangesNothingAndSaysWhy)
{
    WindowRig rig;
    const auto before = rig.values();
    // Reads like a band's settings, yet both pasting everything and pasting into one band have to
    // refuse it.
    rig.graph().pastedText = [] { return juce::String ("Bell 1 kHz +3 dB, says my notebook"); };
    rig.graph().applyAction (-1, LorvelGraph::pasteAllAction);
    rig.graph().applyAction (2, LorvelGraph::pasteBandAction);
    EXPECT_EQ (rig.values(), before);
    // An empty step left by a refused paste would cost the user an undo that does nothing.
    EXPECT_FALSE (rig.processor.history.canUndo());
    rig.editor->tick();
    EXPECT_TRUE (rig.graph().focusText.contains ("no OV EQ band")) << rig.graph().focusText;
}
