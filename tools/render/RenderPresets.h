#pragma once

#include "processor/PresetText.h"

#include <juce_core/juce_core.h>

class LorvelProcessor;

namespace render
{
/** `--list-presets`: every preset name, one a line, the factory presets first, then the user's by
    their path under the presets folder. Unusable user presets are listed too: they are names. */
void printPresetNames (const LorvelProcessor& processor);

/** `--preset`: the values of a factory or user preset by name, else of a preset file by path.
    Throws UsageError for an unknown name (listing the names) or a preset that cannot be used (with
    the reason). */
presets::Values presetValuesFor (const juce::String& nameOrFile, const LorvelProcessor& processor);

/** `--save-preset`: the processor's settings as a preset file, written whole or not at all; throws
    UsageError when it cannot be written. An existing file is replaced, as `--save-state` does. */
void savePresetFile (const juce::File& file, const LorvelProcessor& processor);
} // namespace render
