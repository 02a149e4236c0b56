// Times the built VST3 against a peer equalizer's LV2, both loaded through JUCE's plug-in hosting in
// this one process, set to the same filters and fed the same noise (48 kHz stereo, blocks of 512).
// Rounds alternate between the two so that a neighbour's load falls on both alike; each case prints
// every round and the median of the rounds' CPU ratios (ours / peer's: lower is better).
//
//   ov-eq-bench-peer [rounds] [seconds of audio per plug-in and round] [another build's VST3 bundle]
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr char peerUri[] = "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo";
constexpr char peerPackage[] = "lsp-plugins-lv2";

/** A parameter by its name, set by text as its plug-in reads text (numbers, or the label of a choice). */
struct Setting
{
    juce::String name;
    juce::String text;
};

using Settings = std::vector<Setting>;

struct Case
{
    const char* title;
    Settings ours;
    Settings peer;
};

constexpr float bellFreqs[] { 120.0f, 350.0f, 900.0f, 2200.0f, 5000.0f, 9000.0f };
constexpr float bellGainsDb[] { 4.0f, -5.0f, 4.0f, -5.0f, 4.0f, -5.0f };
constexpr float bellQ = 1.5f;
constexpr float highPassHz = 40.0f;
constexpr float lowPassHz = 16000.0f;

/** High-pass and low-pass at 96 dB/oct and six bells: 22 second-order sections. */
Settings ourSections()
{
    Settings s { { "High-pass On", "On" }, { "High-pass Frequency", juce::String (highPassHz) }, { "High-pass Slope", "96 dB/oct" },
                 { "Low-pass On", "On" },  { "Low-pass Frequency", juce::String (lowPassHz) },  { "Low-pass Slope", "96 dB/oct" } };
    for (int i = 0; i < 6; ++i)
    {
        const auto band = "Band " + juce::String (i + 1);
        s.push_back ({ band + " On", "On" });
        s.push_back ({ band + " Type", "Bell" });
        s.push_back ({ band + " Frequency", juce::String (bellFreqs[i]) });
        s.push_back ({ band + " Gain", juce::String (bellGainsDb[i]) });
        s.push_back ({ band + " Q", juce::String (bellQ) });
    }
    return s;
}

/** The same 22 biquads on the peer: its Butterworth high- and low-pass are four sections at most,
    so each slope is two filters at one frequency; bells take a linear gain. */
Settings peerSections()
{
    Settings s { { "Equalizer mode", "IIR" }, { "FFT analysis", "Off" } };
    const auto filter = [&s] (int index, const char* type, float freq, const char* mode, const char* slope, float gain, float q)
    {
        const auto n = juce::String (index);
        s.push_back ({ "Filter type " + n, type });
        s.push_back ({ "Filter mode " + n, mode });
        s.push_back ({ "Filter slope " + n, slope });
        s.push_back ({ "Frequency " + n, juce::String (freq) });
        s.push_back ({ "Gain " + n, juce::String (gain, 6) });
        s.push_back ({ "Quality factor " + n, juce::String (q) });
    };
    filter (0, "Hi-pass", highPassHz, "BWC (BT)", "x4", 1.0f, 0.0f);
    filter (1, "Hi-pass", highPassHz, "BWC (BT)", "x4", 1.0f, 0.0f);
    for (int i = 0; i < 6; ++i)
        filter (2 + i, "Bell", bellFreqs[i], "RLC (BT)", "x1", juce::Decibels::decibelsToGain (bellGainsDb[i]), bellQ);
    filter (8, "Lo-pass", lowPassHz, "BWC (BT)", "x4", 1.0f, 0.0f);
    filter (9, "Lo-pass", lowPassHz, "BWC (BT)", "x4", 1.0f, 0.0f);
    return s;
}

/** Ours with the spectrum off, as the peer runs with its FFT analysis off: like for like. */
Settings oursWithoutSpectrum (Settings s)
{
    s.insert (s.begin(), { "Spectrum", "Off" });
    return s;
}

std::vector<Case> cases()
{
    const Settings peerOff { { "Equalizer mode", "IIR" }, { "FFT analysis", "Off" } };
    return {
        { "22 sections", oursWithoutSpectrum (ourSections()), peerSections() },
        { "everything off", oursWithoutSpectrum ({}), peerOff },
        { "suppressor on", oursWithoutSpectrum ({ { "Suppressor On", "On" } }), peerSections() },
        // Everything off as our defaults have it, with the output's spectrum shown: what its tap adds.
        { "off + spectrum", {}, peerOff },
    };
}

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

/** Four seconds of noise at about -12 dBFS, every input channel its own. */
class Noise
{
public:
    explicit Noise (int channels) : buffer (channels, 4 * (int) sampleRate)
    {
        std::mt19937 rng (2024);
        std::normal_distribution<float> dist (0.0f, 0.25f);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, dist (rng));
    }

    void fill (juce::AudioBuffer<float>& block, int inputs) noexcept
    {
        for (int ch = 0; ch < inputs; ++ch)
            block.copyFrom (ch, 0, buffer, ch % buffer.getNumChannels(), position, blockSize);
        position = (position + blockSize) % (buffer.getNumSamples() - blockSize);
    }

private:
    juce::AudioBuffer<float> buffer;
    int position = 0;
};

/** One plug-in instance, prepared, with its own block buffer (every bus it has). */
class Runner
{
public:
    explicit Runner (std::unique_ptr<juce::AudioPluginInstance> instanceIn)
        : instance (std::move (instanceIn)),
          inputs (instance->getTotalNumInputChannels()),
          block (std::max (inputs, instance->getTotalNumOutputChannels()), blockSize),
          noise (numChannels)
    {
    }

    /** False (after saying which) when a name is not one of the plug-in's parameters. */
    bool apply (const Settings& settings, const char* who)
    {
        // Preparing may make a new instance of an LV2 plug-in from its saved state: set after it.
        instance->prepareToPlay (sampleRate, blockSize);
        for (const auto& setting : settings)
        {
            auto* parameter = named (setting.name);
            if (parameter == nullptr)
            {
                std::printf ("%s has no parameter named \"%s\"\n", who, setting.name.toRawUTF8());
                return false;
            }
            parameter->setValueNotifyingHost (parameter->getValueForText (setting.text));
        }
        return true;
    }

    /** CPU seconds this thread spent processing `seconds` of audio. */
    double run (double seconds) noexcept
    {
        const auto blocks = (int) (seconds * sampleRate / blockSize);
        const auto start = threadSeconds();
        for (int i = 0; i < blocks; ++i)
        {
            noise.fill (block, inputs);
            instance->processBlock (block, midi);
        }
        return threadSeconds() - start;
    }

    /** The last block's level on the left output, to show that both plug-ins do filter alike. */
    float outputDb() const { return juce::Decibels::gainToDecibels (block.getRMSLevel (0, 0, blockSize)); }

    void release() { instance->releaseResources(); }

private:
    juce::AudioProcessorParameter* named (const juce::String& name) const
    {
        for (auto* parameter : instance->getParameters())
            if (parameter->getName (100) == name)
                return parameter;
        return nullptr;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    int inputs;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    Noise noise;
};

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& file)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, file);
    if (types.isEmpty())
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        std::printf ("%s: %s\n", file.toRawUTF8(), error.toRawUTF8());
    return instance;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}
} // namespace

int main (int argc, char** argv)
{
    const auto rounds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 5;
    // Long enough that everything off, a few ms of CPU a round, is not lost in the clock's noise.
    const auto seconds = argc > 2 ? std::max (0.1, std::atof (argv[2])) : 200.0;
    const juce::String bundle = argc > 3 ? argv[3] : OV_VST3_BUNDLE;

    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;

    if (load (lv2, peerUri) == nullptr)
    {
        std::printf ("peer not found: %s (Debian package %s; scripts/setup installs it); skipped\n", peerUri, peerPackage);
        return 0;
    }

    std::printf ("ours / peer: left output level after warming up, then CPU of %g s of audio each per round, %d alternating rounds, 48 kHz stereo, blocks of %d\n",
                 seconds, rounds, blockSize);
    for (const auto& c : cases())
    {
        auto oursInstance = load (vst3, bundle);
        auto peerInstance = load (lv2, peerUri);
        if (oursInstance == nullptr || peerInstance == nullptr)
            return 1;
        Runner ours (std::move (oursInstance));
        Runner peer (std::move (peerInstance));
        if (! ours.apply (c.ours, "OV EQ") || ! peer.apply (c.peer, "the peer"))
            return 1;

        // Glides settle and the suppressor fills its frames before timing.
        ours.run (1.0);
        peer.run (1.0);

        std::vector<double> ratios;
        std::printf ("%-16s out %5.1f/%5.1f dB", c.title, ours.outputDb(), peer.outputDb());
        for (int r = 0; r < rounds; ++r)
        {
            // Each goes first in every other round, so neither always finds the caches warm.
            const auto oursFirst = r % 2 == 0;
            const auto first = (oursFirst ? ours : peer).run (seconds);
            const auto second = (oursFirst ? peer : ours).run (seconds);
            const auto oursCpu = oursFirst ? first : second;
            const auto peerCpu = oursFirst ? second : first;
            ratios.push_back (oursCpu / peerCpu);
            std::printf ("  %.2f/%.2f ms", 1000.0 * oursCpu, 1000.0 * peerCpu);
        }
        std::printf ("  ratio %.2f\n", median (ratios));
        std::fflush (stdout);
        ours.release();
        peer.release();
    }
    return 0;
}
