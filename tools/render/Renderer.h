#pragma once

#include "render/AudioFiles.h"
#include "render/RenderOptions.h"

#include "processor/PluginProcessor.h"

#include <functional>

namespace render
{
/** What every render starts from, checked once: a saved state and normalised parameter values. */
struct Settings
{
    juce::MemoryBlock state; // empty: the defaults
    std::vector<std::pair<juce::String, float>> values;
};

/** Reads `--state` and converts the `--set` texts with `processor`'s parameters; throws UsageError
    on a bad file, an unknown ID or a value the parameter does not take. */
Settings resolveSettings (LorvelProcessor& processor, const Options& options);

void applySettings (LorvelProcessor& processor, const Settings& settings);

/** Runs `input` through the processor block by block, as a host would. Unless `keepLatency`, the
    first `latency` samples are dropped and the tail is flushed with silence, so the output lines
    up with the input and has its length. `consumed`, when given, hears how many input samples
    each block took. */
Audio renderThrough (LorvelProcessor& processor, const Audio& input, const Audio* sidechain, int blockSize, bool keepLatency,
                     const std::function<void (int)>& consumed = {});

inline constexpr double demoSeconds = 4.0;

/** A few seconds of noise with a resonant tone, for a render without input files. */
Audio demoSignal();

void printParameters (LorvelProcessor& processor);
} // namespace render
