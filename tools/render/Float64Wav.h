#pragma once

#include "render/AudioFiles.h"

#include <optional>

namespace render
{
/** Reads a 64-bit float WAV file, which JUCE's WAV reader refuses. Nothing when `file` is no such
    file; throws UsageError, starting with `name`, when it is one but its data is short. The
    samples are converted to float. */
std::optional<Audio> readFloat64Wav (const juce::File& file, const std::string& name);
} // namespace render
