/*
 * Turns the window's parameter gestures into undo steps held by a juce::UndoManager. The start of
 * a gesture opens a step and saves the parameter's old value; once no gesture and no action is
 * open, the step closes and the parameters whose value differs are recorded as one ValuesStep.
 * Steps handed over ready-made go straight to the manager. Undo, redo and recording all run with
 * applyDepth raised, because writing a value makes gestures that call back into this listener. A
 * requested clear is taken before a step is added, so it can't wipe steps recorded after it.
 */
#include "processor/EditHistory.h"

namespace
{
/** One step: each parameter's normalised value before and after. It is made after its values
    are already set, so its first perform changes nothing. */
class ValuesStep : public juce::UndoableAction
{
public:
    struct Change
    {
        juce::AudioProcessorParameter* parameter;
        float before, after;
    };

    ValuesStep (std::vector<Change> c, bool alreadyDone, std::function<void()> applied)
        : changes (std::move (c)), done (alreadyDone), onApplied (std::move (applied))
    {
    }

    bool isEmpty() const noexcept { return changes.empty(); }

    bool perform() override
    {
        // Only the first perform of a step already in effect is skipped; a redo calls this again
        // and has to write the values.
        if (! std::exchange (done, false))
            apply (&Change::after);
        return true;
    }

    bool undo() override
    {
        apply (&Change::before);
        return true;
    }

    /** The next step of a run folded into this one: the earliest before, the latest after. */
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* next) override
    {
        const auto* later = dynamic_cast<ValuesStep*> (next);
        // A step with a callback stays on its own, as the merged step carries none and the call
        // would be lost.
        if (later == nullptr || onApplied || later->onApplied)
            return nullptr;

        // Example: 0.2 to 0.3 followed by 0.3 to 0.5 on one parameter becomes 0.2 to 0.5. The
        // result has `done` false because the manager stores it without performing it, so its
        // first perform is a redo.
        auto merged = changes;
        for (const auto& change : later->changes)
        {
            const auto same = std::find_if (merged.begin(), merged.end(), [&] (const Change& c) { return c.parameter == change.parameter; });
            if (same == merged.end())
                merged.push_back (change);
            else
                same->after = change.after;
        }
        return new ValuesStep (std::move (merged), false, {});
    }

private:
    void apply (float Change::*which)
    {
        for (const auto& change : changes)
            setInOwnGesture (*change.parameter, change.*which);
        if (onApplied)
            onApplied();
    }

    std::vector<Change> changes;
    bool done;
    std::function<void()> onApplied;
};
} // namespace

void setInOwnGesture (juce::AudioProcessorParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

EditHistory::EditHistory (juce::AudioProcessor& p)
    : processor (p)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

EditHistory::~EditHistory()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void EditHistory::beginAction()
{
    // The outermost action drops a run announced before it, so continueRun has to be called inside
    // the action.
    if (actionDepth++ == 0)
        armedRun = {};
}

void EditHistory::endAction()
{
    --actionDepth;
    closeStepIfDone();
}

void EditHistory::continueRun (int target)
{
    armedRun = { target, now() };
}

void EditHistory::applyAsStep (const Values& values, std::function<void()> onApplied)
{
    std::vector<ValuesStep::Change> changes;
    for (const auto& [index, value] : values)
    {
        auto* parameter = processor.getParameters()[index];
        if (parameter != nullptr && parameter->getValue() != value)
            changes.push_back ({ parameter, parameter->getValue(), value });
    }
    if (! changes.empty())
        performStep (std::make_unique<ValuesStep> (std::move (changes), false, std::move (onApplied)));
}

void EditHistory::performStep (std::unique_ptr<juce::UndoableAction> step)
{
    takeClearRequest();
    // With no run on top, a later wheel or key event can't fold itself into this step.
    topRun = {};
    undoManager.beginNewTransaction();
    applying ([&] { undoManager.perform (step.release()); });
}

bool EditHistory::canUndo()
{
    takeClearRequest();
    return undoManager.canUndo();
}

bool EditHistory::canRedo()
{
    takeClearRequest();
    return undoManager.canRedo();
}

void EditHistory::undo()
{
    // Not in the middle of an action: its gestures are still open.
    takeClearRequest();
    if (stepOpen)
        return;
    topRun = {};
    ++walked;
    applying ([this] { undoManager.undo(); });
}

void EditHistory::redo()
{
    takeClearRequest();
    if (stepOpen)
        return;
    topRun = {};
    ++walked;
    applying ([this] { undoManager.redo(); });
}

void EditHistory::takeClearRequest()
{
    if (! clearRequested.exchange (false))
        return;
    undoManager.clearUndoHistory();
    topRun = {};
}

void EditHistory::parameterGestureChanged (int index, bool starting)
{
    if (starting)
    {
        if (! recording())
            return;
        openStep();
        // Read before the gesture writes anything. emplace keeps the first value, so a parameter
        // touched twice in one step still returns to where it stood before the step.
        before.emplace (index, processor.getParameters()[index]->getValue());
        ++openGestures[index];
        return;
    }

    // An end always counts: a window closed mid-drag ends its gestures after it let go of the history.
    const auto gesture = openGestures.find (index);
    // A start that was not recorded, such as one made while undoing, has no entry here, so its end
    // is ignored.
    if (gesture == openGestures.end() || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
        return;
    if (--gesture->second == 0)
        openGestures.erase (gesture);
    closeStepIfDone();
}

bool EditHistory::recording() const
{
    return windowsAttached > 0 && applyDepth == 0 && juce::MessageManager::getInstance()->isThisTheMessageThread();
}

void EditHistory::openStep()
{
    if (std::exchange (stepOpen, true))
        return;
    stepRun = std::exchange (armedRun, {});
    // The gap counts from the last recorded event, not from the run's first: events on one target
    // at 10.0, 10.3 and 10.7 s form one step, and one at 11.3 s starts another.
    stepJoinsTop = stepRun.target >= 0 && stepRun.target == topRun.target && stepRun.time - topRun.time < runGapSeconds;
}

void EditHistory::closeStepIfDone()
{
    if (! stepOpen || actionDepth > 0 || ! openGestures.empty())
        return;
    stepOpen = false;

    std::vector<ValuesStep::Change> changes;
    for (const auto& [index, value] : before)
    {
        auto* parameter = processor.getParameters()[index];
        if (parameter->getValue() != value)
            changes.push_back ({ parameter, value, parameter->getValue() });
    }
    before.clear();
    // A drag that ends where it began leaves no step, and topRun keeps its older time.
    if (changes.empty())
        return;

    takeClearRequest();
    // Without a new transaction, the manager offers this step to createCoalescedAction of the last
    // one.
    if (! stepJoinsTop)
        undoManager.beginNewTransaction();
    applying ([&] { undoManager.perform (new ValuesStep (std::move (changes), true, {})); });
    topRun = stepRun;
}

template <typename Apply>
void EditHistory::applying (Apply&& apply)
{
    ++applyDepth;
    apply();
    --applyDepth;
}
