// Times LorvelProcessor::processBlock at 48 kHz stereo in blocks of 512 against a plain reference
// cascade run in the same process, so the ratio survives a busy machine.
#include "dsp/FilterDesign.h"
#include "dsp/SampleSanitiser.h"
#include "family/WideVectors.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <utility>

namespace
{
// Every case works on blocks of 512 samples, so one iteration stands for 512 / 48000 s, about
// 10.67 ms of audio.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
// The plain cascade is registered under this name and RatioReporter looks it up by the same name,
// so both must go on using this constant.
constexpr char referenceName[] = "PlainReference";

// Each value picks the settings, the input and the warm-up in processorCase. All but everythingOff
// run the 22 sections; silenceAfterLoud runs them without dynamics and goes on to time silence.
enum class Load
{
    everythingOff,
    staticSections,
    dynamicSections,
    silenceAfterLoud,
    subnormalInput,
    hostileInput,
};

/** High-pass and low-pass at 96 dB/oct and six bells: 22 sections in use. */
lorvel::Settings heavySettings (bool dynamic)
{
    // Slope 7 is a choice index, not a number of decibels. At 12 dB/oct per second-order section,
    // 96 dB/oct takes 8 sections, so the count is 8 + 8 + 6 = 22.
    lorvel::Settings s;
    s.hpOn = true;
    s.hpFreq = 40.0f;
    s.hpSlope = 7;
    s.lpOn = true;
    s.lpFreq = 16000.0f;
    s.lpSlope = 7;
    // One frequency per band: the loop below indexes this with the band number, so it needs at
    // least lorvel::numBands entries.
    const float freqs[] { 120.0f, 350.0f, 900.0f, 2200.0f, 5000.0f, 9000.0f };
    for (int i = 0; i < lorvel::numBands; ++i)
    {
        auto& band = s.bands[(size_t) i];
        band.on = true;
        band.freq = freqs[i];
        band.gain = (i % 2 == 0) ? 4.0f : -5.0f;
        band.q = 1.5f;
        band.dynOn = dynamic;
        band.dynThresh = -30.0f;
        band.dynRange = -6.0f;
    }
    return s;
}

// Writes the settings through the processor's parameters, while plainReference hands the same
// struct straight to layoutFor. A field that heavySettings starts to change must be added here
// too, or the two sides would run different filters.
void applySettings (LorvelProcessor& processor, const lorvel::Settings& s)
{
    lorvelparams::setInUnits (processor.state, "hpOn", s.hpOn ? 1.0f : 0.0f);
    lorvelparams::setInUnits (processor.state, "hpFreq", s.hpFreq);
    lorvelparams::setInUnits (processor.state, "hpSlope", (float) s.hpSlope);
    lorvelparams::setInUnits (processor.state, "lpOn", s.lpOn ? 1.0f : 0.0f);
    lorvelparams::setInUnits (processor.state, "lpFreq", s.lpFreq);
    lorvelparams::setInUnits (processor.state, "lpSlope", (float) s.lpSlope);
    for (int i = 0; i < lorvel::numBands; ++i)
    {
        const auto& band = s.bands[(size_t) i];
        lorvelparams::setInUnits (processor.state, lorvelparams::bandId (i, "on"), band.on ? 1.0f : 0.0f);
        // heavySettings leaves the type at the struct's default; writing it anyway keeps the
        // processor's band shape equal to the reference's.
        lorvelparams::setInUnits (processor.state, lorvelparams::bandId (i, "type"), (float) band.type);
        lorvelparams::setInUnits (processor.state, lorvelparams::bandId (i, "freq"), band.freq);
        lorvelparams::setInUnits (processor.state, lorvelparams::bandId (i, "gain"), band.gain);
        lorvelparams::setInUnits (processor.state, lorvelparams::bandId (i, "q"), band.q);
        lorvelparams::setInUnits (processor.state, lorvelparams::bandId (i, "dynOn"), band.dynOn ? 1.0f : 0.0f);
        lorvelparams::setInUnits (processor.state, lorvelparams::bandId (i, "dynThresh"), band.dynThresh);
        lorvelparams::setInUnits (processor.state, lorvelparams::bandId (i, "dynRange"), band.dynRange);
    }
}

/** A few seconds of pink-ish noise at about -12 dBFS (or scaled by `gain`), cycled block by block. */
class Material
{
public:
    explicit Material (float gain = 1.0f) : buffer (numChannels, 4 * (int) sampleRate)
    {
        // The fixed seed gives every case the same noise, so their times can be compared. One
        // generator runs on through both channels, which therefore differ.
        std::mt19937 rng (2024);
        std::normal_distribution<float> dist (0.0f, 0.25f);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float smoothed = 0.0f;
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                // A one-pole low-pass tilts the noise towards the low end; the next line adds a
                // second, independent draw as a white part.
                smoothed = 0.7f * smoothed + 0.3f * dist (rng);
                buffer.setSample (ch, i, gain * (smoothed + 0.3f * dist (rng)));
            }
        }
    }

    /** Every `spacing`-th sample becomes NaN, +infinity or -infinity in turn. */
    void poison (int spacing)
    {
        const float hostile[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() };
        // Channel 1 starts one sample later than channel 0, so the two are never hit in the same
        // frame. With a spacing of 64, channel 0 gets NaN at 0, +infinity at 64 and -infinity at
        // 128, channel 1 the same at 1, 65 and 129.
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = ch; i < buffer.getNumSamples(); i += spacing)
                buffer.setSample (ch, i, hostile[(i / spacing) % 3]);
    }

    void fill (juce::AudioBuffer<float>& block) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
            block.copyFrom (ch, 0, buffer, ch, position, blockSize);
        // Wrapping a block short of the end keeps the next copy inside the buffer: of 192000
        // samples, the last start is 190976, and the one after it, 191488, becomes 0.
        position = (position + blockSize) % (buffer.getNumSamples() - blockSize);
    }

private:
    juce::AudioBuffer<float> buffer;
    int position = 0;
};

void reportRealTime (benchmark::State& state)
{
    // Seconds of audio processed; kIsRate divides them by the measured time. A block done in 10.67
    // us reads as 1000.
    state.counters["xRealTime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}

void processorCase (benchmark::State& state, Load load)
{
    auto processor = std::make_unique<LorvelProcessor>();
    // The subnormal and non-finite inputs run with the dynamic bands on, like dynamicSections.
    // With everything off the parameters stay as the processor's constructor left them.
    if (load != Load::everythingOff)
        applySettings (*processor, heavySettings (load != Load::staticSections && load != Load::silenceAfterLoud));
    processor->prepareToPlay (sampleRate, blockSize);

    // Far below the smallest normal float (about 1.2e-38), so every input sample is subnormal.
    constexpr float subnormalGain = 1.0e-39f;
    // Scaled this far down, the noise still lies well above the smallest subnormal float (about
    // 1.4e-45), so it does not collapse to zero.
    Material material (load == Load::subnormalInput ? subnormalGain : 1.0f);
    if (load == Load::hostileInput)
        material.poison (64);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;
    // processBlock works in place, so the block is refilled before each call. That copy or clear
    // is part of the timed work.
    const auto run = [&] (bool silent)
    {
        if (silent)
            block.clear();
        else
            material.fill (block);
        processor->processBlock (block, midi);
    };

    // Untimed warm-up on noise: 48000 / 512 in integers is 93 blocks, just under a second.
    for (int i = 0; i < (int) sampleRate / blockSize; ++i)
        run (false);

    const auto silent = load == Load::silenceAfterLoud;
    if (silent)
        for (int i = 0; i < 10 * (int) sampleRate / blockSize; ++i) // ten seconds into the decay
            run (true);

    for (auto _ : state)
    {
        run (silent);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    reportRealTime (state);
}

/** What taming the host's audio costs on a clean block, the usual case: one scan per channel. */
void sanitiseCleanBlock (benchmark::State& state)
{
    Material material;
    juce::AudioBuffer<float> block (numChannels, blockSize);
    // Filled once, outside the loop, so that the copy is not timed along with the scan.
    material.fill (block);
    for (auto _ : state)
    {
        lorvel::sanitiseSamples (block.getArrayOfWritePointers(), numChannels, blockSize);
        benchmark::DoNotOptimize (block.getWritePointer (0));
    }
    reportRealTime (state);
}

/** The same 22 sections, one after the other, each channel on its own, in the textbook loop. */
void plainReference (benchmark::State& state)
{
    const auto layout = lorvel::layoutFor (heavySettings (false), sampleRate);
    struct State
    {
        double s1 = 0.0, s2 = 0.0;
    };
    // Kept across iterations, so the filters run on from block to block as they do in the
    // processor.
    State states[lorvel::numLayoutSections][numChannels] {};

    Material material;
    juce::AudioBuffer<float> block (numChannels, blockSize);
    for (auto _ : state)
    {
        // Filling inside the timed loop matches processorCase, so both sides of the ratio carry
        // the same copy.
        material.fill (block);
        for (int k = 0; k < lorvel::numLayoutSections; ++k)
        {
            const auto& c = layout.section (k);
            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto& z = states[k][ch];
                auto* samples = block.getWritePointer (ch);
                for (int i = 0; i < blockSize; ++i)
                {
                    const double x = samples[i];
                    const auto y = c.b0 * x + z.s1;
                    // Transposed direct form II: s1 must take the old s2 before the next line
                    // replaces it. From rest, an input of 1 gives y = b0 and leaves s1 = b1 - a1 *
                    // b0, which is the next output if a 0 follows.
                    z.s1 = c.b1 * x - c.a1 * y + z.s2;
                    z.s2 = c.b2 * x - c.a2 * y;
                    samples[i] = (float) y;
                }
            }
        }
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    reportRealTime (state);
}

/** Console output plus a closing table of each case's time relative to the plain reference. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        // The fastest repetition is the one least disturbed by other work on the machine.
        for (const auto& run : runs)
        {
            // Aggregates such as the mean or the deviation are not repetitions and would spoil the
            // minimum; a run without iterations has no time to offer.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            // Built from function name and arguments only, so all repetitions of a case share one
            // key.
            const auto name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            const auto time = run.GetAdjustedCPUTime();
            const auto known = times.find (name);
            if (known == times.end() || time < known->second)
                times[name] = time;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto reference = times.find (referenceName);
        // A benchmark filter on the command line can leave the reference out; there is then
        // nothing to divide by and no table.
        if (reference == times.end())
            return;

        // Times are taken as nanoseconds per iteration, the library's default unit, so a case
        // registered with another Unit would get a wrong real-time factor here. 10667 ns for a
        // block prints about 1000x. A relative time below 1 means faster than the reference.
        const auto blockSeconds = blockSize / sampleRate;
        std::cout << "\nfastest repetition, CPU time: real-time factor, time relative to " << referenceName << "\n";
        for (const auto& [name, time] : times)
            std::cout << "  " << std::left << std::setw (52) << name << std::right << std::fixed << std::setprecision (0)
                      << std::setw (8) << blockSeconds / (time * 1e-9) << "x " << std::setprecision (3) << std::setw (8) << time / reference->second << "\n";
    }

private:
    std::map<std::string, double> times;
};
} // namespace

// The table comes from a map sorted by name, so the letter prefixes keep these cases in this
// order.
BENCHMARK_CAPTURE (processorCase, a_EverythingOff, Load::everythingOff);
BENCHMARK_CAPTURE (processorCase, b_22Sections, Load::staticSections);
BENCHMARK_CAPTURE (processorCase, c_22SectionsSixDynamic, Load::dynamicSections);
BENCHMARK_CAPTURE (processorCase, d_22SectionsSilenceAfterLoud, Load::silenceAfterLoud);
BENCHMARK_CAPTURE (processorCase, e_22SectionsSixDynamicSubnormalInput, Load::subnormalInput);
BENCHMARK_CAPTURE (processorCase, f_22SectionsSixDynamicNonFiniteInput, Load::hostileInput);
BENCHMARK (sanitiseCleanBlock);
BENCHMARK (plainReference)->Name (referenceName);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Takes the library's own flags out of argv, so whatever is left afterwards is unknown and
    // ends the program.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // OV_WIDTH=avx2 or baseline times the narrower vector paths on a machine that has wider ones.
    if (const auto* width = std::getenv ("OV_WIDTH"))
    {
        using family::wide::Width;
        const std::pair<const char*, Width> names[] { { "baseline", Width::baseline }, { "avx2", Width::avx2 }, { "avx512", Width::avx512 } };
        const auto* named = std::find_if (std::begin (names), std::end (names), [width] (const auto& n) { return std::strcmp (n.first, width) == 0; });
        // A misspelt width stops the run instead of timing a path nobody asked for.
        if (named == std::end (names))
        {
            std::cerr << "OV_WIDTH must be baseline, avx2 or avx512, not \"" << width << "\"\n";
            return 1;
        }
        // Set before the benchmarks run, since each case builds its processor inside its own
        // function.
        family::wide::limit (named->second);
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
