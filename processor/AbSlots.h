#pragma once

#include "processor/EditHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>

/** Two complete settings, A and B, to compare. The active one is the parameters themselves; the
    other is kept here for the instance's lifetime and is never saved with the state. Both start
    equal to the settings at construction, and again to the settings of each state load. The
    listening controls (bypass, delta, listening to what the suppressor removes) are no settings: a
    switch leaves them as they are. Switching and copying are undo steps. Message thread only,
    except `restart`. */
class AbSlots
{
public:
    /** `onJump` runs after the parameters take a slot's values, so the sound can jump there
        instead of gliding. */
    AbSlots (juce::AudioProcessor& processor, EditHistory& history, std::function<void()> onJump);

    /** 0 for A, 1 for B. */
    int active();

    /** Makes the other slot active: its values replace the settings at once. */
    void switchSlot();
    /** Copies the active slot onto the other one. */
    void copyToOther();

    /** A state load is a new starting point: both slots take the settings as they are now and A is
        active. Any thread (hosts load state from their own threads): the message thread takes them
        at its next use. */
    void restart();

    /** Whether the parameter is a setting the slots hold. */
    static bool isSetting (const juce::String& parameterId);

    /** Every setting's normalised value now. */
    EditHistory::Values currentSettings() const;

private:
    class Switch;
    class Copy;

    /** Stores the settings in the active slot, applies the other one's and makes it active. */
    void swap();
    /** Takes the settings of a restart, if one was asked for. */
    void takeRestart();

    juce::AudioProcessor& processor;
    EditHistory& history;
    std::function<void()> onJump;
    int activeSlot = 0;
    EditHistory::Values other;

    // Handed over from the thread that loaded a state.
    std::mutex restartLock;
    EditHistory::Values restartSettings;
    std::atomic<bool> restartRequested { false };
};
