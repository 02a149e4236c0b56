#pragma once

#include "processor/PresetText.h"

class LorvelProcessor;

namespace presets
{
/** Whether a preset leaves this parameter as it is: the listening controls (Bypass, Delta, the
    suppressor's "Listen to what is removed", Live) belong to the session, and the graph's range and
    spectrum to the user's view, not to a sound. A saved preset holds their defaults. */
bool leavesAlone (const juce::String& parameterId);

/** The processor's settings as a preset holds them. */
Values currentValues (const juce::AudioProcessor& processor);

/** Loads a preset's values as a state load does: each changed parameter in its own gesture, then the
    engine jumps to the new settings instead of gliding. One step of the undo history, whose undo and
    redo jump alike. Message thread. */
void applyPreset (LorvelProcessor& processor, const Values& values);

/** Whether every setting a preset applies still has the preset's value. */
bool matchesPreset (const juce::AudioProcessor& processor, const Values& values);
} // namespace presets
