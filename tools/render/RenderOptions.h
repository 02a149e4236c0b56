#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace render
{
/** A problem with what the user asked for; the message names it in one line. */
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/** Sample format of a written file; `sameAsInput` picks the input's depth (see AudioFiles.h). */
enum class BitDepth
{
    sameAsInput,
    int16,
    int24,
    float32,
};

struct Options
{
    juce::Array<juce::File> inputs; // none: render the generated demo signal
    juce::File output;              // one input (or the demo) without an output folder
    juce::File outDir;              // each input's file name in this folder
    juce::File sidechain;
    juce::File stateIn;
    juce::File stateOut;
    std::vector<std::pair<juce::String, juce::String>> parameterTexts; // ID and value text, in command-line order
    BitDepth bits = BitDepth::sameAsInput;
    int blockSize = 512;
    bool keepLatency = false;
    bool quiet = false;
    bool listParameters = false;
    bool showHelp = false;
};

/** One render: `input` (none for the demo signal) to `output`. */
struct Job
{
    juce::File input;
    juce::File output;
};

inline constexpr const char* demoOutputName = "ov-eq-demo.wav";

Options parseOptions (const juce::StringArray& args);

/** The renders the options ask for; throws UsageError when two inputs would be written to one output
    (see checkDistinctFiles for every other clash). */
std::vector<Job> jobsFor (const Options& options);

const char* usageText();
} // namespace render
