#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>
#include <utility>
#include <vector>

/** Sets a normalised value as a complete change gesture of its own, as hosts like to record it. */
void setInOwnGesture (juce::AudioProcessorParameter& parameter, float normalised);

/** The window's undo history: one step per user action, holding for each parameter the action
    changed its normalised value before and after, exactly.

    Steps come only from change gestures begun while a window is attached (`WindowLink`): the
    window writes every value inside a gesture, while host automation, a host's parameter view and
    state loads set values without one. What the window does between `ScopedAction`'s construction
    and destruction is one step; outside one, a step lasts while any of the window's gestures is open.
    Undo and redo set each parameter in its own gesture, so a host records them like any edit.

    Owned by the processor, so it outlives the window. Message thread only: gestures the audio
    thread reports are ignored. */
class EditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    explicit EditHistory (juce::AudioProcessor& processor);
    ~EditHistory() override;

    static constexpr int maxSteps = 100;
    /** Wheel or key events on the same target closer than this join one step. */
    static constexpr double runGapSeconds = 0.5;

    /** Parameter index and normalised value. */
    using Values = std::vector<std::pair<int, float>>;

    /** While one exists, gestures begun on the message thread are the window's and make steps. */
    class WindowLink
    {
    public:
        explicit WindowLink (EditHistory& h) : history (h) { ++history.windowsAttached; }
        ~WindowLink() { --history.windowsAttached; }

    private:
        EditHistory& history;
        JUCE_DECLARE_NON_COPYABLE (WindowLink)
    };

    /** Everything the window changes while one exists is one step (a press to its release, a menu pick). */
    class ScopedAction
    {
    public:
        explicit ScopedAction (EditHistory& h) : history (h) { history.beginAction(); }
        ~ScopedAction() { history.endAction(); }

    private:
        EditHistory& history;
        JUCE_DECLARE_NON_COPYABLE (ScopedAction)
    };

    void beginAction();
    void endAction();

    /** Call before each wheel or key event: the event's changes join the previous step when that
        step came from the same `target` less than `runGapSeconds` ago. */
    void continueRun (int target);

    /** Applies the values as one step, each parameter in its own gesture; unchanged ones are left out
        and nothing at all is recorded when nothing changes. `onApplied` (may be empty) runs after every
        application, redo and undo included: a caller that jumps the sound there asks for it then. */
    void applyAsStep (const Values& values, std::function<void()> onApplied = {});
    /** Records a step of the caller's own making (e.g. a change outside the parameters); it is
        performed now, and no gesture made by it or by its undo counts as a new step. */
    void performStep (std::unique_ptr<juce::UndoableAction> step);

    bool canUndo();
    bool canRedo();
    void undo();
    void redo();
    /** How many undos and redos have run: a window compares it with the count it last saw. */
    int walks() const noexcept { return walked; }
    /** Forgets every step: a state loaded by the host is a new starting point. Any thread (hosts
        load state from their own threads); the message thread forgets at its next use. */
    void clear() noexcept { clearRequested.store (true); }

    /** The clock, in seconds; tests may replace it. */
    std::function<double()> now = [] { return juce::Time::getMillisecondCounterHiRes() / 1000.0; };

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override;

    bool recording() const;
    /** Forgets the steps if a clear was asked for. */
    void takeClearRequest();
    void openStep();
    void closeStepIfDone();
    /** Runs `apply` with recording off, so the gestures it makes are not steps. */
    template <typename Apply>
    void applying (Apply&& apply);

    juce::AudioProcessor& processor;
    juce::UndoManager undoManager { 1, maxSteps };

    std::atomic<bool> clearRequested { false };
    int windowsAttached = 0;
    int actionDepth = 0;
    int applyDepth = 0;
    int walked = 0;
    // The open step: each touched parameter's value before it, and which gestures are still open.
    bool stepOpen = false;
    std::map<int, float> before;
    std::map<int, int> openGestures;
    // Runs: the target announced for the next step, the open step's and the last recorded step's
    // (-1 none), each with the time of its event.
    struct Run
    {
        int target = -1;
        double time = 0.0;
    };
    Run armedRun, stepRun, topRun;
    bool stepJoinsTop = false;

    friend class WindowLink;
    JUCE_DECLARE_NON_COPYABLE (EditHistory)
};
