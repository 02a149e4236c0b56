/*
 * Keeps one inactive set of normalised values beside the live parameters and trades the two places
 * on a switch. Switching and copying run as undoable steps through the edit history, which
 * performs them at once. Public calls on the message thread first take a pending restart, so they
 * act on the loaded state.
 */
#include "processor/AbSlots.h"

class AbSlots::Switch : public juce::UndoableAction
{
public:
    explicit Switch (AbSlots& s) : slots (s) {}
    // A switch undoes itself: switching back restores the slot that was left.
    bool perform() override { return slots.swap(), true; }
    bool undo() override { return slots.swap(), true; }

private:
    AbSlots& slots;
};

class AbSlots::Copy : public juce::UndoableAction
{
public:
    // Saves the slot before `perform` overwrites it, so undo can put it back.
    explicit Copy (AbSlots& s) : slots (s), previous (s.other) {}
    bool perform() override
    {
        slots.other = slots.currentSettings();
        return true;
    }
    bool undo() override
    {
        slots.other = previous;
        return true;
    }

private:
    AbSlots& slots;
    EditHistory::Values previous;
};

AbSlots::AbSlots (juce::AudioProcessor& p, EditHistory& h, std::function<void()> jump)
    : processor (p), history (h), onJump (std::move (jump)), other (currentSettings())
{
}

int AbSlots::active()
{
    takeRestart();
    return activeSlot;
}

void AbSlots::switchSlot()
{
    takeRestart();
    history.performStep (std::make_unique<Switch> (*this));
}

void AbSlots::copyToOther()
{
    takeRestart();
    history.performStep (std::make_unique<Copy> (*this));
}

bool AbSlots::isSetting (const juce::String& parameterId)
{
    return parameterId != "bypass" && parameterId != "delta" && parameterId != "supDelta";
}

EditHistory::Values AbSlots::currentSettings() const
{
    EditHistory::Values values;
    for (auto* parameter : processor.getParameters())
        if (const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && isSetting (ranged->getParameterID()))
            values.emplace_back (parameter->getParameterIndex(), parameter->getValue());
    return values;
}

void AbSlots::swap()
{
    // Read before the loop overwrites the parameters: with 0.5 live and 0.7 stored, the parameter
    // ends at 0.7 and the slot at 0.5.
    const auto leaving = currentSettings();
    for (const auto& [index, value] : other)
    {
        auto* parameter = processor.getParameters()[index];
        // Equal values are skipped, so the host gets no gesture for an unchanged parameter.
        if (parameter->getValue() != value)
            setInOwnGesture (*parameter, value);
    }
    other = leaving;
    activeSlot = 1 - activeSlot;
    if (onJump)
        onJump();
}

void AbSlots::restart()
{
    // Gathered before locking, so the lock covers only the handover.
    auto settings = currentSettings();
    const std::scoped_lock lock (restartLock);
    restartSettings = std::move (settings);
    restartRequested.store (true);
}

void AbSlots::takeRestart()
{
    // Clears the flag before reading, so a restart arriving later stays pending for the next call.
    if (! restartRequested.exchange (false))
        return;
    const std::scoped_lock lock (restartLock);
    other = restartSettings;
    activeSlot = 0;
}
