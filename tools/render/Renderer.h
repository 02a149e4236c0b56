#pragma once

#include "render/AudioFiles.h"
#include "render/RenderOptions.h"
#include "render/RenderPresets.h"

#include "processor/PluginProcessor.h"

namespace render
{
/** What every render starts from, checked once: a saved state and normalised parameter values. */
struct Settings
{
    juce::MemoryBlock state; // empty: the defaults
    presets::Values preset;  // empty: none
    std::vector<std::pair<juce::String, float>> values;
};

/** Reads `--state` and `--preset` and converts the `--set` texts with `processor`'s parameters; throws UsageError
    on a bad file, an unknown ID or a value the parameter does not take. */
Settings resolveSettings (LorvelProcessor& processor, const Options& options);

void applySettings (LorvelProcessor& processor, const Settings& settings);

/** Runs all of `input` through the processor (see ChunkRenderer). */
Audio renderThrough (LorvelProcessor& processor, const Audio& input, const Audio* sidechain, int blockSize, bool keepLatency);

inline constexpr double demoSeconds = 4.0;

/** A few seconds of noise with a resonant tone, for a render without input files. */
Audio demoSignal();

void printParameters (LorvelProcessor& processor);
} // namespace render
