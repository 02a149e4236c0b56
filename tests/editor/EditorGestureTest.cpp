/*
 * Drives the editor's knobs with typed text and simulated mouse drags, then checks the values that
 * reach the processor's parameters and the gestures a host would see. Each case builds a new
 * FullRig, so no value or selection carries over from the case before. Tests that count gestures
 * open their GestureLog after the setup writes and before the action; opened earlier, it would
 * count the setup as the knob's work. Knobs are reached by member, by name or by walking the
 * component tree.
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

#include <functional>
#include <optional>

namespace
{
/** The window in its fullest form: band 2 selected and dynamic, the suppressor's card open. */
struct FullRig
{
    FullRig()
    {
        editor->setSize (1000, 578);
        set (processor, "b2dynOn", 1.0f);
        editor->showSuppressor (true);
        // Graph points count from 0, so 1 is band 2, the band whose "b2" parameters the tests
        // read.
        editor->graph.select (1);
    }

    // Members are built top to bottom and destroyed in reverse: the home exists before the
    // processor starts, and the editor goes before the processor it refers to. Keep this order.
    TempHome home;
    LorvelProcessor processor;
    std::unique_ptr<LorvelEditor> editor { static_cast<LorvelEditor*> (processor.createEditorIfNeeded()) };
};

/** A suppressor knob by its label ("From") or a dynamic knob by its parameter suffix ("dynRange"). */
juce::Slider& knobNamed (LorvelEditor& e, const char* name)
{
    for (auto& k : e.supKnobs)
        if (juce::String (k.label) == name)
            return k.slider;
    for (auto& k : e.dynKnobs)
        if (juce::String (k.id) == name)
            return k.slider;
    ADD_FAILURE() << "no knob " << name;
    // ADD_FAILURE does not stop the test and a reference must be returned, so the test runs on
    // with the first suppressor knob; later failures may only follow from the wrong name.
    return e.supKnobs[0].slider;
}

/** Types into the knob's text box and presses return, as a user does. */
void type (juce::Slider& knob, const juce::String& text)
{
    for (auto* child : knob.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
        {
            // The synchronous notification runs the listeners before setText returns, so the
            // caller can check the parameter straight away.
            box->setText (text, juce::sendNotificationSync);
            return;
        }
    ADD_FAILURE() << "the knob has no text box";
}

/** Every visible slider under `parent`, in child order. */
void collectSliders (juce::Component& parent, std::vector<juce::Slider*>& found)
{
    for (auto* child : parent.getChildren())
    {
        // A hidden component is skipped with its whole subtree, which is why FullRig opens the
        // suppressor and the dynamic band before sliders are collected.
        if (! child->isVisible())
            continue;
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            found.push_back (slider);
        else
            collectSliders (*child, found);
    }
}
} // namespace

TEST (EditorTyping, EveryKnobReadsTypedTextAsItsParameterDoesAndNonsenseChangesNothing)
{
    const char* const texts[] = { "2 kHz", "2.5k", "1.30 kHz", "800 Hz", "800", "-3 dB", "abc", "" };
    using Expected = std::optional<float>;
    const auto none = std::nullopt;
    struct Row
    {
        const char* id;
        std::function<juce::Slider& (LorvelEditor&)> knob;
        std::array<Expected, 8> expected; // one per text above; none: nothing changes
    };
    // A bare "800" is read in the knob's own unit and held to its range: 800 Hz for the frequency,
    // but 24 for the gain, 18 for Q and 0 for the threshold. A unit that does not fit, such as "2
    // kHz" on the gain, changes nothing. "From" stops at 2000 when given "2.5k", and "To" comes up
    // to 2000 when given "800".
    const Row rows[] = {
        { "b2freq", [] (LorvelEditor& e) -> juce::Slider& { return e.freqKnob; }, { 2000.0f, 2500.0f, 1300.0f, 800.0f, 800.0f, none, none, none } },
        { "b2gain", [] (LorvelEditor& e) -> juce::Slider& { return e.gainKnob; }, { none, none, none, none, 24.0f, -3.0f, none, none } },
        { "b2q", [] (LorvelEditor& e) -> juce::Slider& { return e.qKnob; }, { none, none, none, none, 18.0f, none, none, none } },
        { "supLow", [] (LorvelEditor& e) -> juce::Slider& { return knobNamed (e, "From"); }, { 2000.0f, 2000.0f, 1300.0f, 800.0f, 800.0f, none, none, none } },
        { "supHigh", [] (LorvelEditor& e) -> juce::Slider& { return knobNamed (e, "To"); }, { 2000.0f, 2500.0f, 2000.0f, 2000.0f, 2000.0f, none, none, none } },
        { "b2dynRange", [] (LorvelEditor& e) -> juce::Slider& { return knobNamed (e, "dynRange"); }, { none, none, none, none, 24.0f, -3.0f, none, none } },
        { "b2dynThresh", [] (LorvelEditor& e) -> juce::Slider& { return knobNamed (e, "dynThresh"); }, { none, none, none, none, 0.0f, -3.0f, none, none } },
        { "b2dynAttack", [] (LorvelEditor& e) -> juce::Slider& { return knobNamed (e, "dynAttack"); }, { none, none, none, none, 100.0f, none, none, none } },
        { "b2dynRelease", [] (LorvelEditor& e) -> juce::Slider& { return knobNamed (e, "dynRelease"); }, { none, none, none, none, 800.0f, none, none, none } },
    };
    for (const auto& row : rows)
    {
        FullRig rig;
        auto& knob = row.knob (*rig.editor);
        const auto* raw = rig.processor.state.getRawParameterValue (row.id);
        const auto start = raw->load();
        for (size_t t = 0; t < std::size (texts); ++t)
        {
            // Back to the starting value before each text, so a rejected text is compared with
            // that and not with the previous text's result. The log opens only afterwards and does
            // not see this write.
            set (rig.processor, row.id, start);
            rig.editor->tick();
            GestureLog log ({ rig.processor.state.getParameter (row.id) });
            type (knob, texts[t]);

            const auto& expected = row.expected[t];
            const auto where = juce::String (row.id) + " typed \"" + texts[t] + "\"";
            if (expected.has_value())
            {
                EXPECT_NEAR (raw->load(), *expected, 0.006f) << where;
                EXPECT_TRUE (log.balanced() && ! log.events.empty()) << where << ": the write sits in one gesture";
            }
            else
            {
                EXPECT_EQ (raw->load(), start) << where;
                // The value alone would not reveal a write of the same number; the empty log does.
                EXPECT_TRUE (log.events.empty()) << where << ": " << log.events.size() << " events";
            }
        }
    }
}

TEST (EditorTyping, KnobsReadTheirShownTextBackAsTheyShowIt)
{
    const std::pair<const char*, const char*> cases[] = {
        { "b2q", "Q 2.50" }, { "b2dynRange", "Range -9.0 dB" }, { "b2dynRelease", "Release 300 ms" }, { "b2freq", "1.30 kHz" },
    };
    for (const auto& [id, text] : cases)
    {
        FullRig rig;
        auto& e = *rig.editor;
        // Dropping "b2" turns "b2dynRange" into the suffix "dynRange" that knobNamed looks up. The
        // temporary string lasts until the end of the full expression, so its pointer is valid
        // during the call.
        auto& knob = juce::String (id) == "b2q" ? e.qKnob : juce::String (id) == "b2freq" ? e.freqKnob : knobNamed (e, juce::String (id).substring (2).toRawUTF8());
        type (knob, text);
        EXPECT_EQ (knob.getTextFromValue (rig.processor.state.getRawParameterValue (id)->load()), juce::String (text)) << id;
    }
}

// A host that records touch automation keeps a gesture left open "touched" for ever.
TEST (EditorGestures, ClosingTheWindowMidDragLeavesNoGestureOpenOnAnySlider)
{
    size_t sliderCount = 0;
    {
        FullRig rig;
        std::vector<juce::Slider*> sliders;
        collectSliders (*rig.editor, sliders);
        sliderCount = sliders.size();
    }
    // Without this floor, an empty list would let the loop below pass without testing a slider.
    ASSERT_GE (sliderCount, 17u) << "3 card knobs, 4 dynamic, 8 suppressor, In and Out";

    for (size_t i = 0; i < sliderCount; ++i)
    {
        // Closing the window uses up the editor, so each slider needs its own rig. Rigs built
        // alike list their sliders in the same order, so index i means the same slider in each.
        FullRig rig;
        std::vector<juce::Slider*> sliders;
        collectSliders (*rig.editor, sliders);
        auto& knob = *sliders[i];
        GestureLog log (everyParameter (rig.processor));
        const auto step = stepAwayFromTheEnd (knob, 12.0f);
        knob.mouseDown (pixeltest::mouseAt (knob, { 20.0f, 20.0f }));
        // No mouseUp follows: the knob is still held when the editor is destroyed.
        knob.mouseDrag (pixeltest::mouseAt (knob, { 20.0f, 20.0f + step }));
        // A drag that opened no gesture would leave nothing to close, and the checks after the
        // reset would prove nothing.
        ASSERT_FALSE (log.slots (GestureLog::begin).empty()) << "slider " << i << " (" << knob.getTooltip() << ") opened no gesture";

        rig.editor.reset();
        EXPECT_TRUE (log.balanced()) << "slider " << i << " (" << knob.getTooltip() << ")";
        // Compares the lists themselves, so the parameters ended must be the ones begun, in the
        // same order.
        EXPECT_EQ (log.slots (GestureLog::begin), log.slots (GestureLog::end)) << "slider " << i;
    }
}

// Automation may switch a pass filter off or the graph select another point while a card knob is held.
TEST (EditorGestures, ACardKnobEndsItsGestureOnTheParameterItBeganOn)
{
    struct Case
    {
        const char* what;
        int node;
        // A pointer to member names the knob before any editor exists; it is applied to each
        // case's own rig.
        juce::Slider LorvelEditor::*knob;
        const char* id;
        std::function<void (FullRig&)> midDrag;
    };
    const Case cases[] = {
        { "the held pass filter is switched off", 6, &LorvelEditor::freqKnob, "hpFreq", [] (FullRig& r)
          { set (r.processor, "hpOn", 0.0f); r.editor->tick(); } },
        { "another band is selected", 1, &LorvelEditor::gainKnob, "b2gain", [] (FullRig& r)
          { r.editor->graph.select (4); } },
    };
    for (const auto& c : cases)
    {
        FullRig rig;
        // The first case needs a pass filter to switch off, the second a band 5 for select (4) to
        // move to.
        set (rig.processor, "hpOn", 1.0f);
        set (rig.processor, "b5on", 1.0f);
        rig.editor->graph.select (c.node);
        auto& knob = (*rig.editor).*c.knob;
        GestureLog log (everyParameter (rig.processor));
        const auto slot = rig.processor.state.getParameter (c.id)->getParameterIndex();

        // What the host itself writes meanwhile is not the knob's doing.
        dragKnob (knob, { 20.0f, 20.0f }, stepAwayFromTheEnd (knob, 10.0f), [&] (const char* event)
                  {
                      // Acts on the press alone, so the change happens once, while the knob is
                      // held and before it moves.
                      if (juce::String (event) != "down")
                          return;
                      const auto before = log.events.size();
                      c.midDrag (rig);
                      // Cuts the log back to its length before midDrag. A gesture end sent inside
                      // midDrag is dropped too, so the end checked below has to come later in the
                      // drag.
                      log.events.resize (before); });

        EXPECT_TRUE (log.balanced()) << c.what;
        // Exactly one begin, on the parameter the knob showed when pressed; a second gesture on
        // the newly selected band would lengthen the list.
        EXPECT_EQ (log.slots (GestureLog::begin), std::vector<int> { slot }) << c.what;
        EXPECT_EQ (log.slots (GestureLog::end), std::vector<int> { slot }) << c.what;
        const auto changes = log.slots (GestureLog::change);
        EXPECT_EQ (std::count (changes.begin(), changes.end(), slot), (long) changes.size()) << c.what << ": the drag wrote another parameter";
    }
}
