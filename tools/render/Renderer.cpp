/*
 * Prepares the processor's settings and runs whole signals through it in memory. resolveSettings
 * does all the reading and checking and leaves the processor's parameters as they are;
 * applySettings then makes the changes, so a usage error surfaces before anything is altered.
 * renderThrough hands the audio to a ChunkRenderer and joins what it gives back, and demoSignal
 * supplies audio when there is no input file.
 */
#include "render/Renderer.h"

#include "render/ChunkRenderer.h"
#include "render/ValueText.h"

#include "family/WholeFiles.h"
#include "processor/StateXml.h"

#include <iostream>
#include <optional>

namespace render
{
namespace
{
// A saved state of every parameter is a few kilobytes; anything near this is not one.
constexpr size_t maxStateBytes = 1 << 20;

/** A state whose values lie outside their ranges was not saved by the plug-in, whose ranges are
    fixed: it was edited or damaged, and is refused as the same value through --set would be. */
void checkStateValues (LorvelProcessor& processor, const juce::ValueTree& state, const std::string& name)
{
    for (const auto& child : state)
    {
        const auto* parameter = processor.state.getParameter (child.getProperty ("id").toString());
        // Entries with an unknown ID or without a value are skipped, not refused; only values that
        // belong to a known parameter are held to its range.
        if (parameter == nullptr || ! child.hasProperty ("value"))
            continue;
        try
        {
            checkWithinRange (*parameter, (float) child.getProperty ("value"));
        }
        catch (const UsageError& error)
        {
            // The range message names just the parameter, so it is thrown again with the state
            // file's name in front.
            throw UsageError (name + ": " + error.what());
        }
    }
}
} // namespace

Settings resolveSettings (LorvelProcessor& processor, const Options& options)
{
    Settings settings;
    if (options.stateIn != juce::File())
    {
        const auto name = "state file " + options.stateIn.getFullPathName().toStdString();
        if (const auto read = family::readWholeRegularFile (options.stateIn, maxStateBytes, settings.state); read.failed())
            throw UsageError (name + " " + read.getErrorMessage().toStdString());

        // The tree is decoded only to check the file. What Settings keeps is the raw blob, which
        // applySettings passes to setStateInformation.
        const auto xml = lorvelparams::xmlFromStateBlob (settings.state.getData(), (int) settings.state.getSize());
        const auto tree = xml != nullptr ? lorvelparams::stateTreeFromXml (*xml, processor.state.state.getType()) : juce::ValueTree();
        if (! tree.isValid())
            throw UsageError (name + " is not a saved OV EQ state");
        checkStateValues (processor, tree, name);
    }

    for (const auto& [id, text] : options.parameterTexts)
    {
        const auto* parameter = processor.state.getParameter (id);
        if (parameter == nullptr)
            throw UsageError ("unknown parameter ID \"" + id.toStdString() + "\" (--list shows them)");
        // Command-line order is kept, so when an ID is set twice the later value is applied last
        // and stands.
        settings.values.emplace_back (id, normalisedValueForText (*parameter, text));
    }
    return settings;
}

void applySettings (LorvelProcessor& processor, const Settings& settings)
{
    // The state has to go in before the single values, or loading it would overwrite them.
    if (settings.state.getSize() > 0)
        processor.setStateInformation (settings.state.getData(), (int) settings.state.getSize());

    // getParameter is not tested for null here because resolveSettings has already refused unknown
    // IDs; the processor must therefore have the same parameters as the one used there.
    for (const auto& [id, value] : settings.values)
        processor.state.getParameter (id)->setValueNotifyingHost (value);
}

Audio renderThrough (LorvelProcessor& processor, const Audio& input, const Audio* sidechain, int blockSize, bool keepLatency)
{
    // Declared before the renderer, which is given a pointer to it, so that it is destroyed after
    // the renderer.
    std::optional<AudioReader> side;
    if (sidechain != nullptr)
        side.emplace (*sidechain);
    ChunkRenderer renderer (processor, input.samples.getNumChannels(), input.sampleRate, side ? &*side : nullptr, blockSize, keepLatency);
    juce::AudioBuffer<float> head, tail;
    renderer.process (input.samples, head);
    // finish comes after all input has gone through process and yields the remaining samples. They
    // are appended below: a head of 1000 samples and a tail of 200 make an output of 1200.
    renderer.finish (tail);

    Audio output;
    output.sampleRate = input.sampleRate;
    output.samples.setSize (head.getNumChannels(), head.getNumSamples() + tail.getNumSamples());
    for (int ch = 0; ch < head.getNumChannels(); ++ch)
    {
        output.samples.copyFrom (ch, 0, head, ch, 0, head.getNumSamples());
        output.samples.copyFrom (ch, head.getNumSamples(), tail, ch, 0, tail.getNumSamples());
    }
    return output;
}

Audio demoSignal()
{
    constexpr double sampleRate = 48000.0;
    constexpr double toneHz = 2800.0;
    constexpr float noiseLevel = 0.1f, toneLevel = 0.25f;

    Audio demo;
    demo.sampleRate = sampleRate;
    // Two channels of 48000 * 4 = 192000 samples.
    demo.samples.setSize (2, (int) (sampleRate * demoSeconds));

    juce::Random random (20261216); // fixed seed: the demo is the same on every run
    for (int i = 0; i < demo.samples.getNumSamples(); ++i)
    {
        const auto tone = toneLevel * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz * i / sampleRate);
        // nextFloat lies in 0 to 1, so the noise spans -0.1 to 0.1, and with the tone the peak
        // stays within 0.35. Each channel draws its own number, which makes the noise differ
        // between left and right while the tone is the same in both.
        for (int ch = 0; ch < 2; ++ch)
            demo.samples.setSample (ch, i, noiseLevel * (random.nextFloat() * 2.0f - 1.0f) + tone);
    }
    return demo;
}

void printParameters (LorvelProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto& range = ranged->getNormalisableRange();
        // getDefaultValue is normalised, so it is converted to the plain units in which the range
        // is printed.
        std::cout << ranged->getParameterID() << "\t" << ranged->getName (100) << "\t"
                  << range.start << " to " << range.end << "\tdefault "
                  << range.convertFrom0to1 (ranged->getDefaultValue());
        if (ranged->getLabel().isNotEmpty())
            std::cout << " " << ranged->getLabel();
        std::cout << "\n";
    }
}
} // namespace render
