// ov-eq-render: runs WAV audio through the plug-in's processor offline.
#include "render/Renderer.h"

#include <iostream>

namespace
{
constexpr int exitBadInput = 2;

int run (const render::Options& options)
{
    LorvelProcessor processor;

    if (options.showHelp)
    {
        std::cout << render::usageText();
        return 0;
    }
    if (options.listParameters)
    {
        render::printParameters (processor);
        return 0;
    }

    render::applySettings (processor, options);

    const auto input = options.input == juce::File() ? render::demoSignal() : render::readWav (options.input, "input");
    std::optional<render::Audio> sidechain;
    if (options.sidechain != juce::File())
    {
        sidechain = render::readWav (options.sidechain, "sidechain");
        if (sidechain->sampleRate != input.sampleRate)
            throw render::UsageError ("sidechain sample rate " + std::to_string ((int) sidechain->sampleRate)
                                      + " Hz differs from the input's " + std::to_string ((int) input.sampleRate) + " Hz");
    }

    const auto output = render::renderThrough (processor, input, sidechain ? &*sidechain : nullptr, options.blockSize, options.keepLatency);
    render::writeWav (options.output, output);

    if (options.stateOut != juce::File())
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        if (! options.stateOut.replaceWithData (blob.getData(), blob.getSize()))
            throw render::UsageError ("cannot write " + options.stateOut.getFullPathName().toStdString());
    }

    const auto peak = output.samples.getMagnitude (0, output.samples.getNumSamples());
    std::cout << "latency: " << processor.getLatencySamples() << " samples\n"
              << "output: " << options.output.getFullPathName() << "\n"
              << "sample peak: " << juce::String (juce::Decibels::gainToDecibels (peak, -200.0f), 2) << " dBFS\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce; // the processor's asynchronous updates need a message manager
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return run (render::parseOptions (args));
    }
    catch (const render::UsageError& error)
    {
        std::cerr << "ov-eq-render: " << error.what() << "\n";
        return exitBadInput;
    }
}
