#include "processor/PluginProcessor.h"

#include "dsp/SampleSanitiser.h"
#include "editor/LorvelEditor.h"
#include "family/SettingsFiles.h"
#include "processor/Parameters.h"
#include "processor/StateXml.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace
{
const juce::Identifier stateType { "STATE" };

bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}
} // namespace

juce::AudioProcessor::BusesProperties LorvelProcessor::buses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

LorvelProcessor::LorvelProcessor()
    : juce::AudioProcessor (buses()),
      state (*this, nullptr, stateType, lorvelparams::createLayout()),
      spectrumValue (state.getRawParameterValue ("spectrum"))
{
    bypassParameter = state.getParameter ("bypass");
    state.addParameterListener ("supOn", this);
    state.addParameterListener ("live", this);

    delta.attach (state);
    io.attach (state, ioOutputId(), delta.activeFlag());
    // Read here, on the message thread: hosts may prepare on the audio thread, which touches no file.
    // The meters follow later changes of the preference.
    io.truePeak.store (family::truePeakPreferred());
}

LorvelProcessor::~LorvelProcessor()
{
    state.removeParameterListener ("supOn", this);
    state.removeParameterListener ("live", this);
    cancelPendingUpdate();
}

bool LorvelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    if (! isMonoOrStereo (output) || layouts.getMainInputChannelSet() != output)
        return false;

    const auto sidechain = layouts.inputBuses.size() > 1 ? layouts.getChannelSet (true, 1) : juce::AudioChannelSet::disabled();
    return sidechain.isDisabled() || isMonoOrStereo (sidechain);
}

void LorvelProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    io.prepare (sampleRate);
    delta.prepare (maximumBlockSize);
    engine.prepare (sampleRate);
    snapNext.request();
    chainSampleRate.store (sampleRate);
    suppressor.prepare (sampleRate);
    supActive.store (false);
    updateLatency();
}

void LorvelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    // NaN, infinity or absurd levels from the host are tamed before they reach a filter state or delay line.
    lorvel::sanitiseSamples (buffer.getArrayOfWritePointers(), juce::jmin (buffer.getNumChannels(), getTotalNumInputChannels()),
                             buffer.getNumSamples());
    const auto numSamples = buffer.getNumSamples();

    if (numSamples == 0 || getBusBuffer (buffer, true, 0).getNumChannels() == 0)
    {
        blockSuppressor = suppressorReader.read();
        processMain (buffer, midi);
        return;
    }

    if (numSamples <= family::IoStage::maxBlockLength)
    {
        processPart (buffer, midi);
        return;
    }

    // Every stage runs on a fixed grid or frame count, so cutting the block changes nothing but the
    // length of the In and Out ramps.
    for (int start = 0; start < numSamples; start += family::IoStage::maxBlockLength)
    {
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       std::min (family::IoStage::maxBlockLength, numSamples - start));
        processPart (part, midi);
    }
}

void LorvelProcessor::processPart (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    auto mainBus = getBusBuffer (buffer, true, 0);
    blockSuppressor = suppressorReader.read();
    // The dry paths follow the decision that runs the suppressor in this very block; the host learns
    // the new latency later, from the message thread.
    const auto delay = blockSuppressor.active ? Suppressor::latencySamples : 0;
    io.writeDry (mainBus);

    if (io.processBypassed (mainBus, delay))
    {
        // The chain sleeps meanwhile; on waking, its delay lines would replay audio from before the bypass.
        supActive.store (false, std::memory_order_relaxed);
        chainAsleep = true;
        return;
    }

    if (std::exchange (chainAsleep, false))
    {
        delta.clearHistory();
        engine.clearHistory();
        solo.clearHistory();
    }

    io.processInput (mainBus);
    delta.process (buffer, mainBus.getNumChannels(), delay, [&] { processMain (buffer, midi); });
    io.processOutput (mainBus, delay, processedValidFrom);
}

juce::AudioProcessorEditor* LorvelProcessor::createEditor()
{
    return new LorvelEditor (*this);
}

juce::AudioProcessorParameter* LorvelProcessor::getBypassParameter() const
{
    return bypassParameter;
}

void LorvelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = state.copyState();
    theme.saveTo (tree);
    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void LorvelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = lorvelparams::xmlFromStateBlob (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto tree = lorvelparams::stateTreeFromXml (*xml, stateType);
    if (! tree.isValid())
        return;

    // A parameter the blob does not mention returns to its default; writing that default into the
    // tree keeps the next saved state complete (the tree only stores values that changed).
    for (auto* parameter : getParameters())
    {
        const auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto& id = ranged.getParameterID();
        const auto mentioned = std::any_of (tree.begin(), tree.end(), [&id] (const auto& child) { return child.hasType ("PARAM") && child["id"] == id; });
        if (! mentioned)
            tree.appendChild ({ "PARAM", { { "id", id }, { "value", ranged.convertFrom0to1 (ranged.getDefaultValue()) } } }, nullptr);
    }

    theme.takeFrom (tree);
    state.replaceState (tree);

    // The tree tells a parameter only when its snapped value changes, so a host value left between
    // two steps (a switch at 0.469) would survive a load of 0; set every host value to the loaded one.
    for (auto* parameter : getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto loaded = ranged.convertTo0to1 (tree.getChildWithProperty ("id", ranged.getParameterID())["value"]);
        if (ranged.getValue() != loaded)
            ranged.setValueNotifyingHost (loaded);
    }

    snapNext.request();
    updateLatency();
    history.clear();
    abSlots.restart();
}

int LorvelProcessor::latencyForCurrentParameters() const
{
    return suppressorReader.read().active ? Suppressor::latencySamples : 0;
}

void LorvelProcessor::updateLatency()
{
    const auto latency = latencyForCurrentParameters();
    setLatencySamples (latency);
}

void LorvelProcessor::parameterChanged (const juce::String&, float)
{
    triggerAsyncUpdate();
}

void LorvelProcessor::handleAsyncUpdate()
{
    updateLatency();
    // Some hosts only re-read the latency when told, even if the value did not change.
    updateHostDisplay (ChangeDetails().withLatencyChanged (true));
}

void LorvelProcessor::getSpectrum (bool output, std::vector<float>& result)
{
    std::uint32_t none = 0;
    getSpectrum (output, result, none);
}

bool LorvelProcessor::getSpectrum (bool output, std::vector<float>& result, std::uint32_t& heldVersion)
{
    const auto& tap = output ? outputTap : inputTap;
    auto& taken = output ? outputLevels : inputLevels;
    const auto position = tap.position();
    if (position != taken.takenAt || taken.version == 0)
    {
        taken.takenAt = position;
        tap.copyLatestHalf (spectrumFrame.data());
        const auto range = juce::FloatVectorOperations::findMinAndMax (spectrumFrame.data(), SpectrumAnalyzer::frameSize);
        // Every bin of silence sits at the floor: the very levels the transform would give.
        const auto silent = range.getStart() == 0.0f && range.getEnd() == 0.0f;
        const auto silentBefore = taken.version != 0 && taken.wasSilent;
        if (! (silent && silentBefore))
        {
            if (silent)
                taken.levels.assign ((size_t) SpectrumAnalyzer::numBins, SpectrumAnalyzer::floorDb);
            else
                analyzer.analyse (spectrumFrame.data(), taken.levels);
            taken.version = taken.version == std::numeric_limits<std::uint32_t>::max() ? 1 : taken.version + 1;
        }
        taken.wasSilent = silent;
    }

    if (heldVersion == taken.version)
        return false;
    result = taken.levels;
    heldVersion = taken.version;
    return true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LorvelProcessor();
}
