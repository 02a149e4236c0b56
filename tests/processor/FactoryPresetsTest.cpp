/*
 * Plays known signals through freshly built processors and judges each factory preset by what
 * comes out. The entries come from the preset library. processorWith loads one into a new
 * processor, render pushes a signal through it in 512-sample blocks, and toneDb or bandDb reads
 * the level near the end, once the start has died away. Measurements specific to one preset sit in
 * a map keyed by preset name, so the name links an entry to its check. Other tests send the values
 * through the preset text and the saved state instead, and compare the numbers exactly. No
 * processor is shared between presets, so none inherits settings or filter memory from another.
 */
#include "dsp/FilterDesign.h"
#include "processor/PresetApply.h"
#include "processor/PresetLibrary.h"
#include "processor/StateXml.h"
#include "tests/processor/TransitionRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

// Every factory preset is checked alike (it loads, stays in range, survives a saved state exactly and
// renders loud noise cleanly) and then for the job it is made for.
namespace
{
using rig::Channels;
// At this rate the half-second and one-second measuring windows are whole sample counts, 24000 and
// 48000.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<LorvelProcessor> processorWith (const PresetEntry& preset, int sidechainChannels = 0)
{
    // The order matters: the preset's values go in first, any update they left pending is
    // delivered at once instead of waiting for the message loop, and only then is the processor
    // prepared, so it starts with the preset already in force. The sidechain channel count must
    // match what is later passed to render.
    auto processor = rig::makeProcessor (2, sidechainChannels);
    presets::applyPreset (*processor, preset.reading.values);
    processor->handleUpdateNowIfNeeded();
    processor->prepareToPlay (rate, blockSize);
    return processor;
}

Channels tones (std::initializer_list<std::pair<double, float>> frequenciesAndAmplitudes, double seconds)
{
    // Both channels get the same sum of sines. Amplitudes are peaks and add up: two tones of 0.2
    // can reach 0.4.
    Channels result (2, std::vector<float> ((size_t) (seconds * rate)));
    for (auto& channel : result)
        for (size_t i = 0; i < channel.size(); ++i)
            for (const auto& [freq, amplitude] : frequenciesAndAmplitudes)
                channel[i] += amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * freq * (double) i / rate);
    return result;
}

/** Level in dB of the `freq` component in the last half second of channel 0. */
double toneDb (const Channels& signal, double freq)
{
    const auto& x = signal.front();
    // The signal must be at least half a second long, or this subtraction wraps around. The
    // skipped part gives latency, filters and level detectors time to settle.
    const auto from = x.size() - (size_t) (rate / 2);
    // Correlates with a cosine and a sine, so the phase, and with it any delay through the
    // processor, does not affect the level. Half a second holds whole cycles of every even
    // frequency (30 at 60 Hz, 250 at 500 Hz), which keeps one test tone from leaking into the
    // reading of another.
    double re = 0.0, im = 0.0;
    for (auto i = from; i < x.size(); ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * freq * (double) i / rate;
        re += x[i] * std::cos (phase);
        im += x[i] * std::sin (phase);
    }
    // Twice the correlation over the sample count is the tone's peak amplitude: 0.1 gives a
    // correlation of 1200 over 24000 samples, thus 0.1 again and -20 dB. The small addend keeps
    // silence finite, at -240 dB.
    return 20.0 * std::log10 (2.0 * std::hypot (re, im) / (double) (x.size() - from) + 1e-12);
}

Channels render (LorvelProcessor& processor, const Channels& input, const Channels& sidechain = {})
{
    return rig::render (processor, input, sidechain, rig::fixedBlocks (blockSize));
}

/** How many dB the preset changes a steady tone of the given amplitude by. */
double toneGainDb (const PresetEntry& preset, double freq, float amplitude = 0.1f)
{
    // Two seconds leave 1.5 s to settle before the measured part. The input goes through the same
    // meter, so the meter's own scaling cancels in the difference.
    const auto input = tones ({ { freq, amplitude } }, 2.0);
    return toneDb (render (*processorWith (preset), input), freq) - toneDb (input, freq);
}

/** Runs a channel through one section of the EQ's own design (a bell, or a notch used as its
    complement), in place. */
void filter (std::vector<float>& x, const lorvel::Band& band)
{
    const auto c = lorvel::design::forBand (rate, band);
    // Transposed direct form II with two state values, kept in double and starting from silence on
    // each call. The input is read before the sample is overwritten, because both state updates
    // still need it.
    double s1 = 0.0, s2 = 0.0;
    for (auto& sample : x)
    {
        const auto in = (double) sample;
        const auto out = c.b0 * in + s1;
        s1 = c.b1 * in - c.a1 * out + s2;
        s2 = c.b2 * in - c.a2 * out;
        sample = (float) out;
    }
}

/** Level in dB of the last second of channel 0 in a narrow band (Q 8) around `freq`. */
double bandDb (const Channels& signal, double freq)
{
    // A copy, since filter works in place and the caller's signal is measured again at other
    // frequencies.
    auto x = signal.front();
    lorvel::Band bell;
    bell.on = true;
    bell.freq = (float) freq;
    bell.gain = 24.0f;
    bell.q = 8.0f;
    filter (x, bell); // the band 24 dB above the rest: its level is the band's
    // Needs at least one second of signal. The window is exactly `rate` samples long, which is why
    // dividing the sum by rate gives the mean power.
    const auto from = x.size() - (size_t) rate;
    double sum = 0.0;
    for (auto i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return 10.0 * std::log10 (sum / rate + 1e-20);
}

/** How many dB the preset takes off a resonance (pink noise through a +15 dB bell of Q 8), beyond
    what it takes off the noise at `elsewhere`. */
double resonanceCutDb (const PresetEntry& preset, double freq, double elsewhere)
{
    auto input = transition::pinkNoise (2, (size_t) (3 * rate), 0.1f, 7);
    lorvel::Band resonance;
    resonance.on = true;
    resonance.freq = (float) freq;
    resonance.gain = 15.0f;
    resonance.q = 8.0f;
    for (auto& channel : input)
        filter (channel, resonance);
    const auto output = render (*processorWith (preset), input);
    // Subtracting the change at `elsewhere` removes any broadband gain. If the resonance drops by
    // 7 dB and the other band by 2 dB, the result is 5 dB; turning everything down by 5 dB would
    // give about 0.
    return (bandDb (input, freq) - bandDb (output, freq)) - (bandDb (input, elsewhere) - bandDb (output, elsewhere));
}

/** Pink noise at -12 dBFS RMS; its rare peaks above -3 dBFS are held there, so the input itself
    never reaches full scale. */
Channels loudPinkNoise()
{
    auto noise = transition::pinkNoise (2, (size_t) (3 * rate), 1.0f, 20261217);
    // The target RMS of about 0.251 over the measured RMS; noise at 0.5 would be scaled by about
    // 0.5. One gain serves both channels, and the limit of about 0.708 is applied after it, so it
    // holds for the final samples.
    const auto gain = (float) (std::pow (10.0, -12.0 / 20.0) / std::sqrt (transition::powerOf (noise, 0, noise[0].size())));
    const auto peak = (float) std::pow (10.0, -3.0 / 20.0);
    for (auto& channel : noise)
        for (auto& x : channel)
            x = juce::jlimit (-peak, peak, x * gain);
    return noise;
}

using PurposeCheck = std::function<void (const PresetEntry&)>;

// What each preset is for, measured.
const std::map<juce::String, PurposeCheck>& purposeChecks()
{
    // Built on the first call and shared after that. The keys must match the preset names exactly,
    // since the tests look the checks up by name.
    static const std::map<juce::String, PurposeCheck> checks {
        { "Flat", [] (const PresetEntry& p)
          {
              // Output and input are compared at the same index, so this preset may not add
              // latency either. The ASSERT leaves only this lambda, at the first sample that
              // differs.
              const auto input = loudPinkNoise();
              const auto output = render (*processorWith (p), input);
              for (size_t i = 0; i < input[0].size(); ++i)
                  ASSERT_NEAR (output[0][i], input[0][i], 1e-6f) << i;
          } },
        { "Vocal De-harsh", [] (const PresetEntry& p) { EXPECT_GE (resonanceCutDb (p, 3000.0, 500.0), 4.0); } },
        { "Vocal Presence", [] (const PresetEntry& p)
          {
              EXPECT_GE (toneGainDb (p, 3200.0), 2.0);
              EXPECT_LE (toneGainDb (p, 250.0), -1.5);
              EXPECT_LE (toneGainDb (p, 40.0), -12.0);
          } },
        { "Kick Tighten", [] (const PresetEntry& p)
          {
              // The two levels at 380 Hz lie 40 dB apart. A fixed cut would read the same at both
              // and fail one of the checks, so the band has to react to level.
              EXPECT_LE (toneGainDb (p, 380.0, 0.3f), -3.0) << "a loud box region is cut";
              EXPECT_NEAR (toneGainDb (p, 380.0, 0.003f), 0.0, 0.5) << "a quiet one is left";
              EXPECT_GE (toneGainDb (p, 60.0), 1.5);
          } },
        { "Bass Room For Kick", [] (const PresetEntry& p)
          {
              const auto bass = tones ({ { 60.0, 0.2f }, { 500.0, 0.2f } }, 3.0);
              const auto kick = tones ({ { 60.0, 0.5f } }, 3.0);
              // The second run gets a silent key rather than none, so both runs have the same bus
              // layout and differ only in what the key carries.
              const auto silence = Channels (2, std::vector<float> (kick[0].size()));
              const auto withKick = render (*processorWith (p, 2), bass, kick);
              const auto alone = render (*processorWith (p, 2), bass, silence);
              EXPECT_GE (toneDb (alone, 60.0) - toneDb (withKick, 60.0), 4.0) << "the bass makes room where the kick is";
              EXPECT_NEAR (toneDb (alone, 500.0) - toneDb (withKick, 500.0), 0.0, 1.5) << "and nowhere else";
          } },
        { "Master Tilt", [] (const PresetEntry& p)
          {
              // The slope and the limit work together: with 2 dB between the ends and at most 1.2
              // dB at each point, the tilt must be split around the middle, such as -1 dB at 50 Hz
              // and +1 dB at 10 kHz.
              const auto low = toneGainDb (p, 50.0), mid = toneGainDb (p, 1000.0), high = toneGainDb (p, 10000.0);
              EXPECT_NEAR (high - low, 2.0, 0.5);
              EXPECT_NEAR (mid, 0.0, 0.5);
              for (const auto gain : { low, mid, high })
                  EXPECT_LE (std::abs (gain), 1.2) << "gentle everywhere";
          } },
        { "Master Air", [] (const PresetEntry& p)
          {
              EXPECT_GE (toneGainDb (p, 16000.0), 1.8);
              EXPECT_NEAR (toneGainDb (p, 1000.0), 0.0, 0.2);
          } },
        { "Rumble Cut 48", [] (const PresetEntry& p)
          {
              EXPECT_LE (toneGainDb (p, 20.0), -40.0);
              EXPECT_NEAR (toneGainDb (p, 100.0), 0.0, 0.5);
          } },
        { "Guitar Mud Cut", [] (const PresetEntry& p)
          {
              EXPECT_LE (toneGainDb (p, 300.0), -3.0);
              EXPECT_GE (toneGainDb (p, 3000.0), 0.5);
          } },
        { "Podcast Voice", [] (const PresetEntry& p)
          {
              EXPECT_LE (toneGainDb (p, 40.0), -15.0) << "rumble and plosives";
              EXPECT_LE (toneGainDb (p, 6500.0, 0.3f), -3.0) << "loud sibilance";
          } },
        { "Drum Bus Cymbal Tamer", [] (const PresetEntry& p)
          {
              EXPECT_LE (toneGainDb (p, 10000.0, 0.25f), -3.0) << "loud cymbals are tamed";
              EXPECT_NEAR (toneGainDb (p, 10000.0, 0.003f), 0.0, 0.5) << "quiet ones are left";
          } },
        { "Synth Harsh Suppressor", [] (const PresetEntry& p) { EXPECT_GE (resonanceCutDb (p, 2500.0, 600.0), 4.0); } },
        { "Vocal De-esser", [] (const PresetEntry& p)
          {
              EXPECT_LE (toneGainDb (p, 7000.0, 0.25f), -4.0) << "loud sibilance";
              EXPECT_NEAR (toneGainDb (p, 7000.0, 0.003f), 0.0, 0.5) << "quiet air is left";
          } },
    };
    return checks;
}

/** The values a saved state of the processor holds, in parameter order. */
presets::Values savedValues (LorvelProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    const auto xml = lorvelparams::xmlFromStateBlob (blob.getData(), (int) blob.getSize());
    presets::Values values;
    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID();
        // Looked up by ID, so the result follows the parameter order whatever the order of the
        // XML. A child for each parameter is required, as the lookup is dereferenced directly.
        values.push_back ((float) xml->getChildByAttribute ("id", id)->getDoubleAttribute ("value"));
    }
    return values;
}

/** The values as the parameters hold them once set: each snapped to its parameter's step. */
presets::Values onTheParametersSteps (const LorvelProcessor& processor, presets::Values values)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto& parameter = dynamic_cast<const juce::RangedAudioParameter&> (*processor.getParameters()[(int) i]);
        // The round trip through the normalised range repeats the rounding a parameter applies
        // when set, so the saved values can be compared for exact equality even where a preset's
        // number falls between two steps.
        values[i] = parameter.convertFrom0to1 (parameter.convertTo0to1 (values[i]));
    }
    return values;
}

std::vector<PresetEntry> factoryPresets()
{
    const LorvelProcessor processor;
    return PresetLibrary::factoryPresets (processor);
}
} // namespace

TEST (FactoryPresets, AtLeastTwelveEachWithItsOwnNameAndAPurposeCheck)
{
    const auto presets = factoryPresets();
    EXPECT_GE (presets.size(), 12u);
    std::set<juce::String> names;
    for (const auto& preset : presets)
    {
        // insert reports false for a name already in the set, which is how a duplicate shows up.
        EXPECT_TRUE (names.insert (preset.name).second) << preset.name;
        EXPECT_TRUE (purposeChecks().count (preset.name)) << preset.name << " has no check of what it is for";
    }
}

TEST (FactoryPresets, EachIsTheSavedStatesXmlWithEveryValueInRange)
{
    const LorvelProcessor processor;
    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name.toStdString());
        ASSERT_TRUE (preset.reading.usable()) << preset.reading.problem;

        // Read again apart from the preset reader, so that a fault there cannot hide one here.
        const auto text = presets::presetText (preset.reading.values, processor);
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "STATE");
        EXPECT_FALSE (xml->hasAttribute ("darkMode")) << "a preset carries no theme";
        // Fatal on a mismatch, because the loop below uses the child's position as the parameter
        // index; the children must also come in parameter order.
        ASSERT_EQ (xml->getNumChildElements(), processor.getParameters().size());

        int index = 0;
        for (const auto* child : xml->getChildIterator())
        {
            const auto& parameter = dynamic_cast<const juce::RangedAudioParameter&> (*processor.getParameters()[index++]);
            EXPECT_EQ (child->getStringAttribute ("id"), parameter.getParameterID());
            const auto value = lorvelparams::parseFiniteNumber (child->getStringAttribute ("value"));
            ASSERT_TRUE (value) << parameter.getParameterID();
            EXPECT_GE (*value, parameter.getNormalisableRange().start) << parameter.getParameterID();
            EXPECT_LE (*value, parameter.getNormalisableRange().end) << parameter.getParameterID();
            if (presets::leavesAlone (parameter.getParameterID()))
            {
                // Compared in normalised form, since getDefaultValue returns the default on the 0
                // to 1 scale.
                EXPECT_EQ (parameter.convertTo0to1 ((float) *value), parameter.getDefaultValue()) << parameter.getParameterID() << " is the session's";
            }
        }
    }
}

TEST (FactoryPresets, LoadedPresetSurvivesTheSavedStateExactly)
{
    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name.toStdString());
        LorvelProcessor processor;
        presets::applyPreset (processor, preset.reading.values);
        EXPECT_TRUE (presets::matchesPreset (processor, preset.reading.values));
        const auto saved = savedValues (processor);
        EXPECT_EQ (saved, onTheParametersSteps (processor, preset.reading.values));

        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        // A new processor starts from its defaults, so equal values here can only have come
        // through the blob.
        LorvelProcessor restored;
        restored.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (savedValues (restored), saved);
    }
}

TEST (FactoryPresets, LoudPinkNoiseComesOutFiniteAndBelowFullScale)
{
    const auto input = loudPinkNoise();
    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name.toStdString());
        const auto output = render (*processorWith (preset), input);
        float peak = 0.0f;
        for (const auto& channel : output)
        {
            // Checked before the peak: std::max keeps the old peak when compared with a NaN, so
            // the limit below would not notice one.
            ASSERT_EQ (rig::firstAbnormal (channel), -1);
            for (const auto x : channel)
                peak = std::max (peak, std::abs (x));
        }
        EXPECT_LE (peak, 1.0f);
    }
}

TEST (FactoryPresets, EachDoesWhatItIsFor)
{
    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name.toStdString());
        const auto check = purposeChecks().find (preset.name);
        // Stops before the iterator is used if a preset has no check under its name.
        ASSERT_NE (check, purposeChecks().end());
        check->second (preset);
    }
}
