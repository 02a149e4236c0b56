#pragma once

#include <juce_core/juce_core.h>

namespace presets
{
inline constexpr const char* fileExtension = ".xml";

/** The file name (with the extension) a preset called `name` is saved under: the name as typed,
    with every character a file name cannot hold on any common system (and '%' itself, and a
    leading dot or space, and a trailing dot or space) written as %XX, so the name comes back
    exactly. Empty when the name is blank or too long for a file name. */
juce::String fileNameFor (const juce::String& name);

/** The preset name a file name (with or without the extension) stands for. */
juce::String nameForFileName (const juce::String& fileName);
} // namespace presets
