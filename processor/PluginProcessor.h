#pragma once

#include "dsp/BasicSuppressor.h"
#include "dsp/Engine.h"
#include "dsp/SoloFilter.h"
#include "dsp/AnalyzerFft.h"
#include "dsp/AnalyzerTap.h"
#include "family/DeltaStage.h"
#include "family/IoHost.h"
#include "family/IoStage.h"
#include "family/ThemeState.h"
#include "processor/AbSlots.h"
#include "processor/EditHistory.h"
#include "processor/PresetLibrary.h"
#include "processor/SettingsReader.h"
#include "processor/SnapRequest.h"
#include "processor/SuppressorReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <vector>

class LorvelProcessor : public juce::AudioProcessor,
                        public family::IoHost,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::AsyncUpdater
{
public:
    LorvelProcessor();
    ~LorvelProcessor() override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return JucePlugin_Name; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // VST3 validators reject a nameless program, so the one program has a name.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorParameter* getBypassParameter() const override;

    // family::IoHost
    juce::AudioProcessorValueTreeState& ioState() override { return state; }
    family::IoStage& ioStage() override { return io; }
    const char* ioOutputId() const override { return "out"; }
    bool ioHasMatch() const override { return true; }
    bool ioDark() const override { return theme.isDark(); }

    /** The instance's theme, which the editor reads and its theme button toggles. */
    ThemeState& themeState() noexcept { return theme; }

    /** The next block starts at the current settings instead of gliding there, as after a state
        load; for a preset applied on the message thread. */
    void jumpToNextSettings() noexcept { snapNext.request(); }

    /** 4096 while the suppressor runs with latency ("supOn" on, "live" off), else 0. */
    int latencyForCurrentParameters() const;

    /** The latest 8192 samples of the output (or input) tap as 4096 levels in dB, bin k at
        k * chainSampleRate / 8192 Hz; message thread (the editor's timer) only. The transform runs
        only when the tap has taken audio since the last call, and not for a frame of silence. */
    void getSpectrum (bool output, std::vector<float>& result);

    /** The same for a caller that keeps its levels: `heldVersion` marks the levels it holds (0 for
        none). They are copied into `result`, the mark moved on and true returned only when they
        changed since; otherwise `result` stays as it is. */
    bool getSpectrum (bool output, std::vector<float>& result, std::uint32_t& heldVersion);

    /** The gain offset a dynamic band (0 to 5) has now, in dB, for the graph; 0 when not dynamic. */
    float dynGainDb (int band) const noexcept { return engine.dynGainDb[(size_t) band].load (std::memory_order_relaxed); }

    juce::AudioProcessorValueTreeState state;
    /** The window's undo history; it outlives the window. Message thread only. */
    EditHistory history { *this };
    /** The A/B comparison; a switch jumps to the other slot as a state load does. */
    AbSlots abSlots { *this, history, [this] { snapNext.request(); } };

    std::atomic<bool> hasSidechain { false }; // written by the audio thread, read by the editor
    std::atomic<bool> supActive { false };    // whether the suppressor ran in the last block; audio thread writes

    using Suppressor = lorvel::BasicSuppressor<12, 16>;

    /** For the editor: its per-bin gains (`reductionDbAt`) count while `supActive` is true. */
    const Suppressor& getSuppressor() const noexcept { return suppressor; }

    // The audition request, written by the editor: frequency, then Q, then the mode last.
    std::atomic<int> soloMode { lorvel::SoloFilter::off };
    std::atomic<float> soloFreq { 1000.0f };
    std::atomic<float> soloQ { 1.0f };

    std::atomic<double> chainSampleRate { 48000.0 }; // set by prepareToPlay, read by the graph

    PresetLibrary presetLibrary; // message thread only

private:
    static BusesProperties buses();

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    void updateLatency();
    /** The block frame for a part of the host's block short enough for the dry line. */
    void processPart (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void processMain (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** Reads the suppressor parameters, switches it on or off and runs it over the block. */
    void runSuppressor (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>& sidechainBus, int numChannels) noexcept;

    // Looked up once: the VST3 wrapper asks for it on every block, and the tree looks it up by name.
    juce::AudioProcessorParameter* bypassParameter = nullptr;
    family::IoStage io;
    family::DeltaStage delta;
    ThemeState theme;
    lorvel::Engine engine;
    Suppressor suppressor;
    lorvel::SoloFilter solo;
    SpectrumAnalyzer analyzer;
    SpectrumTap inputTap;
    SpectrumTap outputTap;
    std::vector<float> spectrumFrame = std::vector<float> ((size_t) SpectrumAnalyzer::frameSize);

    /** A tap's levels as last analysed, and where the tap stood then. Message thread only. */
    struct TapLevels
    {
        int takenAt = -1;
        std::vector<float> levels;
        std::uint32_t version = 0; // moves on whenever the levels change; 0 before the first
        bool wasSilent = false;
    };
    TapLevels inputLevels, outputLevels;

    lorvelparams::SettingsReader settingsReader { state };
    lorvelparams::SuppressorReader suppressorReader { state };
    const std::atomic<float>* spectrumValue = nullptr;

    // The next block starts at its target coefficients instead of gliding: after prepare or a state load.
    SnapRequest snapNext;

    // Audio thread only from here on.
    // Set while full bypass keeps the main chain from running.
    bool chainAsleep = false;

    // Read once per block: whether the suppressor runs decides the dry paths' delay as well.
    lorvel::SuppressorSettings blockSuppressor;

    // After a reset the suppressor's output is whole once every frame overlapping it has run.
    static constexpr int suppressorFillLength = 2 * Suppressor::frameSize - Suppressor::hopSize;
    int suppressorRunLength = 0; // samples run since the last reset, up to the fill length
    int processedValidFrom = 0;  // first sample of the block at which the processed path is whole

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LorvelProcessor)
};
