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

struct Options
{
    juce::File input;  // unset: render the generated demo signal
    juce::File output;
    juce::File sidechain;
    juce::File stateIn;
    juce::File stateOut;
    std::vector<std::pair<juce::String, double>> parameterValues; // in command-line order
    int blockSize = 512;
    bool keepLatency = false;
    bool listParameters = false;
    bool showHelp = false;
};

inline constexpr const char* demoOutputName = "ov-eq-demo.wav";

Options parseOptions (const juce::StringArray& args);
const char* usageText();
} // namespace render
