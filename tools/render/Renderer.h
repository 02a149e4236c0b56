#pragma once

#include "render/RenderOptions.h"
#include "render/WavFiles.h"

#include "processor/PluginProcessor.h"

namespace render
{
/** Loads `--state` and applies the `--set` values; throws UsageError on a bad file or unknown ID. */
void applySettings (LorvelProcessor& processor, const Options& options);

/** Runs `input` through the processor block by block, as a host would. Unless `keepLatency`, the
    first `latency` samples are dropped and the tail is flushed with silence, so the output lines
    up with the input and has its length. */
Audio renderThrough (LorvelProcessor& processor, const Audio& input, const Audio* sidechain, int blockSize, bool keepLatency);

/** A few seconds of noise with a resonant tone, for a render without input files. */
Audio demoSignal();

void printParameters (LorvelProcessor& processor);
} // namespace render
