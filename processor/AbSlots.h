#pragma once

#include "processor/EditHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

/** Two complete settings, A and B, to compare. The active one is the parameters themselves; the
    other is kept here for the instance's lifetime and is never saved with the state. The listening
    controls (bypass, delta, listening to what the suppressor removes) are no settings: a switch
    leaves them as they are. Switching and copying are undo steps. Message thread only. */
class AbSlots
{
public:
    /** `onJump` runs after the parameters take a slot's values, so the sound can jump there
        instead of gliding. */
    AbSlots (juce::AudioProcessor& processor, EditHistory& history, std::function<void()> onJump);

    /** 0 for A, 1 for B. */
    int active() const noexcept { return activeSlot; }

    /** Makes the other slot active: its values replace the settings at once. */
    void switchSlot();
    /** Copies the active slot onto the other one. */
    void copyToOther();

    /** Whether the parameter is a setting the slots hold. */
    static bool isSetting (const juce::String& parameterId);

    /** Every setting's normalised value now. */
    EditHistory::Values currentSettings() const;

private:
    class Switch;
    class Copy;

    /** Stores the settings in the active slot, applies the other one's and makes it active. */
    void swap();

    juce::AudioProcessor& processor;
    EditHistory& history;
    std::function<void()> onJump;
    int activeSlot = 0;
    // Nothing until the first switch or copy: the other slot then equals the settings of that moment.
    std::optional<EditHistory::Values> other;
};
