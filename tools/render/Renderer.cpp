#include "render/Renderer.h"

#include "render/ValueText.h"

#include "processor/StateXml.h"

#include <iostream>

namespace render
{
Settings resolveSettings (LorvelProcessor& processor, const Options& options)
{
    Settings settings;
    if (options.stateIn != juce::File())
    {
        if (! options.stateIn.loadFileAsData (settings.state))
            throw UsageError ("state file " + options.stateIn.getFullPathName().toStdString() + " cannot be read");

        const auto xml = lorvelparams::xmlFromStateBlob (settings.state.getData(), (int) settings.state.getSize());
        if (xml == nullptr || ! lorvelparams::stateTreeFromXml (*xml, processor.state.state.getType()).isValid())
            throw UsageError ("state file " + options.stateIn.getFullPathName().toStdString() + " is not a saved OV EQ state");
    }

    for (const auto& [id, text] : options.parameterTexts)
    {
        const auto* parameter = processor.state.getParameter (id);
        if (parameter == nullptr)
            throw UsageError ("unknown parameter ID \"" + id.toStdString() + "\" (--list shows them)");
        settings.values.emplace_back (id, normalisedValueForText (*parameter, text));
    }
    return settings;
}

void applySettings (LorvelProcessor& processor, const Settings& settings)
{
    if (settings.state.getSize() > 0)
        processor.setStateInformation (settings.state.getData(), (int) settings.state.getSize());

    for (const auto& [id, value] : settings.values)
        processor.state.getParameter (id)->setValueNotifyingHost (value);
}

Audio renderThrough (LorvelProcessor& processor, const Audio& input, const Audio* sidechain, int blockSize, bool keepLatency,
                     const std::function<void (int)>& consumed)
{
    const auto numMain = input.samples.getNumChannels();
    const auto numSide = sidechain != nullptr ? sidechain->samples.getNumChannels() : 0;
    const auto length = input.samples.getNumSamples();

    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (numMain);
    layout.inputBuses.getReference (1) = numSide > 0 ? juce::AudioChannelSet::canonicalChannelSet (numSide) : juce::AudioChannelSet::disabled();
    if (! processor.setBusesLayout (layout))
        throw UsageError ("the processor refused this channel layout");

    processor.setRateAndBufferSizeDetails (input.sampleRate, blockSize);
    processor.prepareToPlay (input.sampleRate, blockSize);

    const auto latency = keepLatency ? 0 : processor.getLatencySamples();
    const auto total = length + latency;

    Audio output;
    output.sampleRate = input.sampleRate;
    output.samples.setSize (numMain, length);

    juce::AudioBuffer<float> block (numMain + numSide, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        const auto n = juce::jmin (blockSize, total - start);
        block.setSize (numMain + numSide, n, false, false, true);
        block.clear();

        const auto copyIn = [&] (const juce::AudioBuffer<float>& source, int firstChannel)
        {
            const auto available = juce::jlimit (0, n, source.getNumSamples() - start);
            for (int ch = 0; ch < source.getNumChannels(); ++ch)
                block.copyFrom (firstChannel + ch, 0, source, ch, start, available);
        };
        copyIn (input.samples, 0);
        if (sidechain != nullptr)
            copyIn (sidechain->samples, numMain);

        processor.processBlock (block, midi);

        // Keep output samples [latency, latency + length) of what the host would hear.
        const auto from = juce::jmax (start, latency);
        const auto to = juce::jmin (start + n, latency + length);
        for (int ch = 0; ch < numMain && from < to; ++ch)
            output.samples.copyFrom (ch, from - latency, block, ch, from - start, to - from);

        if (consumed)
            consumed (juce::jlimit (0, n, length - start));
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
    demo.samples.setSize (2, (int) (sampleRate * demoSeconds));

    juce::Random random (20261216); // fixed seed: the demo is the same on every run
    for (int i = 0; i < demo.samples.getNumSamples(); ++i)
    {
        const auto tone = toneLevel * (float) std::sin (juce::MathConstants<double>::twoPi * toneHz * i / sampleRate);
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
        std::cout << ranged->getParameterID() << "\t" << ranged->getName (100) << "\t"
                  << range.start << " to " << range.end << "\tdefault "
                  << range.convertFrom0to1 (ranged->getDefaultValue());
        if (ranged->getLabel().isNotEmpty())
            std::cout << " " << ranged->getLabel();
        std::cout << "\n";
    }
}
} // namespace render
