#include "tests/graph/ParameterRecorder.h"
#include "tests/support/ParameterValues.h"
#include "tests/support/SetParameter.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
/** A processor whose history hears a window, a clock the test moves, and a way to edit as the window does. */
struct HistoryRig
{
    HistoryRig()
    {
        history().now = [this] { return clock; };
    }

    EditHistory& history() { return processor.history; }

    juce::AudioProcessorParameter& parameter (const juce::String& id) { return *processor.state.getParameter (id); }

    /** One change as the window makes it: its own gesture. */
    void edit (const juce::String& id, float normalised)
    {
        auto& p = parameter (id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (normalised);
        p.endChangeGesture();
    }

    std::vector<float> values() const { return normalisedValues (processor); }

    LorvelProcessor processor;
    EditHistory::WindowLink window { processor.history };
    double clock = 100.0;
};

} // namespace

// What the window does becomes one step per action; undo and redo put every value back exactly, each
// parameter in a gesture of its own.
TEST (EditHistory, StepsUndoAndRedoBitExactlyWithBalancedGestures)
{
    HistoryRig rig;
    const auto start = rig.values();
    {
        EditHistory::ScopedAction action (rig.history());
        rig.edit ("b2freq", 0.3137f);
        rig.edit ("b2gain", 0.7123f);
        rig.edit ("b2on", 1.0f);
        rig.edit ("b2gain", 0.2f);
    }
    const auto after = rig.values();
    EXPECT_EQ (differingIds (rig.processor, start, after), juce::StringArray ({ "b2on", "b2freq", "b2gain" }));

    ParameterRecorder recorder (rig.processor);
    ASSERT_TRUE (rig.history().canUndo());
    rig.history().undo();
    EXPECT_EQ (rig.values(), start);
    EXPECT_FALSE (rig.history().canUndo()) << "one action, one step";
    ASSERT_TRUE (rig.history().canRedo());
    rig.history().redo();
    EXPECT_EQ (rig.values(), after);

    juce::StringArray faults;
    const auto gestures = recorder.gestures (faults);
    EXPECT_TRUE (faults.isEmpty()) << faults.joinIntoString ("; ");
    EXPECT_EQ (gestures.size(), 6u) << "undo and redo: one gesture for each of the three parameters";

    // Undo and redo made no steps of their own.
    rig.history().undo();
    EXPECT_FALSE (rig.history().canUndo());
}

// Only the window's gestures make steps: not the host's automation or parameter view (values
// without gestures), not a state load, and nothing while no window is attached.
TEST (EditHistory, OnlyTheWindowsGesturesAreSteps)
{
    LorvelProcessor processor;
    auto& gain = *processor.state.getParameter ("b1gain");
    gain.beginChangeGesture();
    gain.setValueNotifyingHost (0.9f);
    gain.endChangeGesture();
    EXPECT_FALSE (processor.history.canUndo()) << "no window";

    EditHistory::WindowLink window (processor.history);
    gain.setValueNotifyingHost (0.1f);
    EXPECT_FALSE (processor.history.canUndo()) << "automation";

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FALSE (processor.history.canUndo()) << "state load";

    gain.beginChangeGesture();
    gain.setValueNotifyingHost (0.6f);
    gain.endChangeGesture();
    EXPECT_TRUE (processor.history.canUndo()) << "the window's own edit";
}

// A state the host loads is a new starting point: nothing to undo or redo across it.
TEST (EditHistory, AHostStateLoadClearsTheHistory)
{
    HistoryRig rig;
    rig.edit ("b1gain", 0.8f);
    rig.edit ("b1gain", 0.6f);
    rig.history().undo();
    ASSERT_TRUE (rig.history().canUndo());
    ASSERT_TRUE (rig.history().canRedo());

    juce::MemoryBlock blob;
    rig.processor.getStateInformation (blob);
    rig.processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FALSE (rig.history().canUndo());
    EXPECT_FALSE (rig.history().canRedo());
}

TEST (EditHistory, KeepsTheLatestHundredStepsAndANewActionDropsRedo)
{
    HistoryRig rig;
    const auto start = rig.values();
    std::vector<std::vector<float>> states { start };
    for (int i = 1; i <= EditHistory::maxSteps + 5; ++i)
    {
        rig.edit ("b3gain", (float) i / 200.0f);
        states.push_back (rig.values());
    }

    int undone = 0;
    while (rig.history().canUndo())
    {
        rig.history().undo();
        ++undone;
    }
    EXPECT_EQ (undone, EditHistory::maxSteps);
    EXPECT_EQ (rig.values(), states[5]) << "the oldest five went first";

    rig.history().redo();
    rig.history().redo();
    EXPECT_EQ (rig.values(), states[7]);
    rig.edit ("b3q", 0.25f);
    EXPECT_FALSE (rig.history().canRedo()) << "a new action discards the redo steps";
    rig.history().undo();
    EXPECT_EQ (rig.values(), states[7]);
}

// Wheel and key events on one target join a step while they come less than half a second apart.
TEST (EditHistory, RunsOnOneTargetJoinWhileQuick)
{
    const struct
    {
        const char* name;
        int secondTarget;
        double gap;
        bool joins;
    } cases[] {
        { "same target, quick", 2, 0.2, true },
        { "same target, slow", 2, 0.6, false },
        { "another target, quick", 3, 0.2, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HistoryRig rig;
        const auto start = rig.values();
        {
            // As the graph handles one wheel event, which may change more than one parameter.
            const EditHistory::ScopedAction event (rig.history());
            rig.history().continueRun (2);
            rig.edit ("b3q", 0.4f);
            rig.edit ("b3gain", 0.45f);
        }
        const auto afterFirst = rig.values();
        rig.clock += c.gap;
        {
            const EditHistory::ScopedAction event (rig.history());
            rig.history().continueRun (c.secondTarget);
            rig.edit ("b3q", 0.5f);
        }
        const auto afterSecond = rig.values();

        rig.history().undo();
        EXPECT_EQ (rig.values(), c.joins ? start : afterFirst);
        EXPECT_EQ (rig.history().canUndo(), ! c.joins);
        rig.history().redo();
        EXPECT_EQ (rig.values(), afterSecond);
    }
}

// A run that follows an undo, or a press, starts a step of its own.
TEST (EditHistory, ARunNeverJoinsAcrossUndoOrAnotherAction)
{
    HistoryRig rig;
    rig.history().continueRun (1);
    rig.edit ("b1q", 0.4f);
    rig.edit ("b5on", 1.0f); // a click in between
    const auto afterClick = rig.values();
    rig.history().continueRun (1);
    rig.edit ("b1q", 0.6f);
    rig.history().undo();
    EXPECT_EQ (rig.values(), afterClick);
}

// Values applied as one step (a paste, a preset, a slot): one undo, and the caller hears each application.
TEST (EditHistory, AppliedValuesAreOneStep)
{
    HistoryRig rig;
    const auto start = rig.values();
    int applied = 0;
    const auto index = [&] (const char* id) { return rig.parameter (id).getParameterIndex(); };
    rig.history().applyAsStep ({ { index ("b4gain"), 0.75f }, { index ("lpOn"), 1.0f }, { index ("b4q"), start[(size_t) index ("b4q")] } },
                               [&] { ++applied; });
    const auto after = rig.values();
    EXPECT_EQ (differingIds (rig.processor, start, after), juce::StringArray ({ "b4gain", "lpOn" }));
    EXPECT_EQ (applied, 1);

    rig.history().undo();
    EXPECT_EQ (rig.values(), start);
    rig.history().redo();
    EXPECT_EQ (rig.values(), after);
    EXPECT_EQ (applied, 3);

    rig.history().applyAsStep ({ { index ("b4gain"), 0.75f } });
    rig.history().undo();
    EXPECT_EQ (rig.values(), start) << "values that change nothing make no step";
}
