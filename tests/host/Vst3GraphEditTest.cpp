// Drags a band on the hosted editor's graph with real X pointer input (xdotool) and checks what the
// host saw through the VST3 interface: one change gesture per parameter the drag opened, and the
// values the drag ended on. Needs an X display; ctest runs it under a virtual one.
#include "Vst3Fixture.h"

#include <cmath>
#include <map>
#include <vector>

namespace
{

/** Counts, on the host side, the begin and end gestures each hosted parameter reports. */
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override
    {
        auto& counts = gestures[index];
        (starting ? counts.first : counts.second)++;
    }

    std::map<int, std::pair<int, int>> gestures; // index: begins, ends
};

/** Where a band sits on the screen, from the editor's layout at its default size: the graph at
    (98, 68), 196 px narrower and 168 px lower than the editor, its plot 34 px in from the left and
    10 px down, 12 px short on the right and 22 px at the bottom; log frequency from 20 Hz over three
    decades, gain over +-12 dB (the default range). */
juce::Point<int> screenPointOf (const juce::Component& editor, double hz, double db)
{
    constexpr double range = 12.0;
    const auto pw = editor.getWidth() - 196 - 46;
    const auto ph = editor.getHeight() - 168 - 32;
    const auto x = 98 + 34 + pw * std::log (hz / 20.0) / std::log (1000.0);
    const auto y = 68 + 10 + ph / 2.0 - (ph / 2.0) * db / range;
    return editor.getScreenPosition() + juce::Point<int> (juce::roundToInt (x), juce::roundToInt (y));
}

/** Runs one xdotool command while the host's message loop keeps the editor (and the X events it
    reads through the host's run loop) going. */
bool xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command ("xdotool");
    command.addArray (arguments);
    juce::ChildProcess process;
    if (! process.start (command))
        return false;
    while (process.isRunning())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    return process.getExitCode() == 0;
}

bool moveTo (juce::Point<int> p)
{
    return xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
}

/** Keeps the host's message loop going until `done` holds or `limitMs` has passed: on a busy machine
    the plug-in may still be working through the pointer events xdotool has sent. */
template <typename Predicate>
void pumpUntil (Predicate done, int limitMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

double plainValue (juce::AudioProcessorParameter& parameter)
{
    return parameter.getText (parameter.getValue(), 100).getDoubleValue();
}

/** A real press at `from`, eight moves to `to` and the release there. */
bool dragOnScreen (juce::Point<int> from, juce::Point<int> to)
{
    if (! moveTo (from) || ! xdotool ({ "mousedown", "1" }))
        return false;
    for (int step = 1; step <= 8; ++step)
        if (! moveTo (from + (to - from) * step / 8))
            return false;
    return xdotool ({ "mouseup", "1" });
}

/** The host fixture for tests that edit in the hosted window with real X input. */
class Vst3Editing : public ovtest::Vst3Host
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display";
        ovtest::Vst3Host::SetUp();
    }

    /** The parameters a drag of band 1 moves. */
    struct BandOne
    {
        juce::AudioProcessorParameter *on, *frequency, *gain;
        bool found() const { return on != nullptr && frequency != nullptr && gain != nullptr; }
    };

    static BandOne bandOneOf (juce::AudioPluginInstance& instance)
    {
        return { parameterNamed (instance, "Band 1 On"), parameterNamed (instance, "Band 1 Frequency"), parameterNamed (instance, "Band 1 Gain") };
    }

    /** Shows the hosted editor as a window of its own and lets the plug-in's view attach and paint. */
    static void showOnDesktop (juce::Component& editor)
    {
        editor.setTopLeftPosition (40, 40);
        editor.addToDesktop (0);
        editor.setVisible (true);
        pumpMessages (3000); // also on a busy machine
    }
};

TEST_F (Vst3Editing, DragOnTheEditorsGraphReachesTheHostAsOneGesturePerParameter)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    const auto [on, frequency, gain] = bandOneOf (*instance);
    ASSERT_TRUE (bandOneOf (*instance).found());
    on->setValueNotifyingHost (1.0f);
    const auto fromHz = plainValue (*frequency), fromDb = plainValue (*gain);

    GestureLog log;
    for (auto* parameter : instance->getParameters())
        parameter->addListener (&log);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    showOnDesktop (*editor);

    constexpr double toHz = 1000.0, toDb = 6.0;
    const auto from = screenPointOf (*editor, fromHz, fromDb);
    const auto to = screenPointOf (*editor, toHz, toDb);
    ASSERT_TRUE (dragOnScreen (from, to));
    const auto ended = [&]
    {
        return log.gestures[frequency->getParameterIndex()].second > 0 && log.gestures[gain->getParameterIndex()].second > 0;
    };
    pumpUntil (ended, 20000);
    pumpMessages (300); // anything else the release sends

    EXPECT_NEAR (plainValue (*frequency), toHz, toHz * 0.02);
    EXPECT_NEAR (plainValue (*gain), toDb, 0.15);

    for (auto* moved : { frequency, gain })
    {
        const auto counts = log.gestures[moved->getParameterIndex()];
        EXPECT_EQ (counts.first, 1) << moved->getName (100) << " begins";
        EXPECT_EQ (counts.second, 1) << moved->getName (100) << " ends";
    }
    for (const auto& [index, counts] : log.gestures)
    {
        EXPECT_LE (counts.first, 1) << instance->getParameters()[index]->getName (100);
        EXPECT_EQ (counts.first, counts.second) << instance->getParameters()[index]->getName (100);
    }

    editor.reset();
    for (auto* parameter : instance->getParameters())
        parameter->removeListener (&log);
}

/** Counts the space bar presses the host's own window hears. */
struct SpaceListener : juce::KeyListener
{
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        if (key.getKeyCode() == juce::KeyPress::spaceKey)
            ++presses;
        return true;
    }

    int presses = 0;
};

std::vector<float> valuesOf (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (auto* parameter : instance.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// A band made by dragging is undone and redone from the keyboard in the hosted window. After a click
// on the band every press of the space bar, not only the first, reaches the host's own window, once,
// and changes no parameter: the host keeps its transport while the user works in the plug-in. JUCE's
// host window, like a GTK one, keeps its keyboard focus on a small window of its own beside the
// plug-in's and puts it there on WM_TAKE_FOCUS, so this holds for such hosts too.
TEST_F (Vst3Editing, DragCreateUndoRedoAndTheHostsSpaceBar)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    const auto [on, frequency, gain] = bandOneOf (*instance);
    ASSERT_TRUE (bandOneOf (*instance).found());
    ASSERT_EQ (on->getValue(), 0.0f);
    const auto start = valuesOf (*instance);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    SpaceListener space;
    editor->addKeyListener (&space);
    showOnDesktop (*editor);

    // Away from the off bands' places on the 0 dB line.
    const auto from = screenPointOf (*editor, 1500.0, -6.0);
    const auto to = screenPointOf (*editor, 1200.0, 5.0);
    ASSERT_TRUE (dragOnScreen (from, to));
    pumpUntil ([&] { return on->getValue() == 1.0f && std::abs (plainValue (*gain) - 5.0) < 0.2; }, 20000);
    pumpMessages (300);
    ASSERT_EQ (on->getValue(), 1.0f);
    const auto dragged = valuesOf (*instance);
    EXPECT_NEAR (plainValue (*frequency), 1200.0, 1200.0 * 0.02);

    ASSERT_TRUE (xdotool ({ "key", "ctrl+z" }));
    pumpUntil ([&] { return on->getValue() == 0.0f; }, 10000);
    EXPECT_EQ (valuesOf (*instance), start) << "undo: the band off, its frequency and gain as before";

    ASSERT_TRUE (xdotool ({ "key", "ctrl+shift+z" }));
    pumpUntil ([&] { return on->getValue() == 1.0f; }, 10000);
    EXPECT_EQ (valuesOf (*instance), dragged) << "redo: back where it was dragged";

    ASSERT_TRUE (xdotool ({ "click", "1" })); // on the band, where the drag left the pointer
    pumpMessages (300);
    constexpr int spacePresses = 4;
    for (int press = 1; press <= spacePresses; ++press)
    {
        ASSERT_TRUE (xdotool ({ "key", "space" }));
        pumpUntil ([&] { return space.presses >= press; }, 10000);
        EXPECT_EQ (space.presses, press) << "the host's window hears space press " << press;
    }
    pumpMessages (300);
    EXPECT_EQ (space.presses, spacePresses) << "each press once";
    EXPECT_EQ (valuesOf (*instance), dragged) << "space changes no parameter";

    editor->removeKeyListener (&space);
    editor.reset();
}
} // namespace
