/*
 * Compares the graph's total curve with the sound of the processor it draws, one parameter set at
 * a time. Curve heights are turned back into dB and their indices into frequencies; sines at those
 * frequencies are rendered and their gain must match within toleranceDb. The two lists of drawn
 * and measured values are parallel, so a point skipped in one has to be skipped in the other.
 */
#include "tests/dsp/SignalHelpers.h"
#include "tests/support/ProcessorRig.h"

#include "graph/LorvelGraph.h"

#include <gtest/gtest.h>

// The drawn curve must be what the processor does: sines at the curve's own point frequencies go
// through the whole processor, and their measured gain is compared with the curve read back in dB.

namespace
{
using Params = std::vector<std::pair<juce::String, float>>;

// Only the parameters listed are set; the others keep a new processor's defaults.
struct Case
{
    const char* what;
    double sampleRate;
    Params params;
};

constexpr int pointStep = 16;          // every 16th curve point, about a third of an octave apart
constexpr double settleSeconds = 0.25; // the coefficient glide and each filter's own ringing
constexpr double measureSeconds = 0.2;
constexpr float amplitude = 0.05f;
constexpr float shownAboveDb = -30.0f;
constexpr float toleranceDb = 0.1f;

Params band (int index, int type, float freq, float gain, float q)
{
    using lorvelparams::bandId;
    return { { bandId (index, "on"), 1.0f }, { bandId (index, "type"), (float) type }, { bandId (index, "freq"), freq }, { bandId (index, "gain"), gain }, { bandId (index, "q"), q } };
}

// Takes the left side by value, so it can be extended and returned while the operands stay as they
// were. It lets a case chain several bands.
Params operator+ (Params a, const Params& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// The slope and range values are choice indices, not decibels: 7 goes with 96 dB/oct, 2 with 18
// dB/oct, and range 3 with 30 dB.
const Case cases[]{
    { "bells", 48000.0, band (1, lorvel::bell, 250.0f, 6.0f, 1.0f) + band (3, lorvel::bell, 2500.0f, -9.0f, 3.0f) + band (4, lorvel::bell, 6000.0f, 4.0f, 0.5f) },
    { "shelves", 48000.0, band (0, lorvel::lowShelf, 100.0f, 6.0f, 0.7f) + band (5, lorvel::highShelf, 10000.0f, -8.0f, 1.0f) },
    { "notch", 48000.0, band (2, lorvel::notch, 800.0f, 0.0f, 2.0f) },
    { "96 dB/oct high-pass", 48000.0, Params{ { "hpOn", 1.0f }, { "hpFreq", 200.0f }, { "hpSlope", 7.0f } } + band (2, lorvel::bell, 400.0f, 5.0f, 2.0f) },
    { "18 dB/oct high-pass", 44100.0, Params{ { "hpOn", 1.0f }, { "hpFreq", 300.0f }, { "hpSlope", 2.0f } } },
    { "96 dB/oct low-pass", 96000.0, Params{ { "lpOn", 1.0f }, { "lpFreq", 5000.0f }, { "lpSlope", 7.0f } } },
    { "+24 dB at 30 dB range", 48000.0, Params{ { "range", 3.0f } } + band (2, lorvel::bell, 1000.0f, 24.0f, 0.7f) },
};

/** Gain in dB of the processor at each frequency, one steady sine after another. */
std::vector<float> measuredGainsDb (LorvelProcessor& processor, const std::vector<double>& frequencies, double sampleRate)
{
    // At 48 kHz each tone lasts 12000 samples to settle plus 9600 to measure, 21600 in all.
    const auto settle = (int) (settleSeconds * sampleRate);
    const auto length = settle + (int) (measureSeconds * sampleRate);
    rig::Channels input (1);
    // The tones are joined end to end and rendered in one pass, so each one starts on the ringing
    // of the last. The settling part has to outlast that as well.
    for (const auto f : frequencies)
    {
        const auto tone = testsupport::sine (f, amplitude, sampleRate, length);
        input[0].insert (input[0].end(), tone.begin(), tone.end());
    }

    const auto output = rig::render (processor, input, {}, rig::fixedBlocks (512));

    std::vector<float> gains;
    for (size_t n = 0; n < frequencies.size(); ++n)
    {
        // Tone n fills the samples from n * length up to end. For n = 1 at 48 kHz that is 21600 to
        // 43200, and the measuring part is the last 9600.
        const auto end = (int) (n + 1) * length;
        const auto start = testsupport::wholePeriodsStart (frequencies[n], sampleRate, end, length - settle);
        const auto measured = testsupport::amplitudeAt (output[0], frequencies[n], sampleRate, start, end);
        gains.push_back ((float) testsupport::toDb (measured / amplitude));
    }
    return gains;
}
} // namespace

TEST (LorvelGraph, TheCurveIsTheSound)
{
    for (const auto& c : cases)
    {
        // A new processor per case keeps one case's parameters out of the next.
        auto processor = rig::makeProcessor (1, 0);
        LorvelGraph graph (*processor);
        graph.setSize (816, 434);
        for (const auto& [id, value] : c.params)
            rig::set (*processor, id, value);
        processor->prepareToPlay (c.sampleRate, 512);

        graph.updateCurves (graph.effectiveSettings());
        // Pixels only convert back to the right dB with the range the curve was drawn in, so the
        // plot axis is built from the processor's own range choice.
        const auto choice = juce::roundToInt (processor->state.getRawParameterValue ("range")->load());
        const auto plot = PlotAxis::forSize (graph.getWidth(), graph.getHeight(), lorvelparams::rangeChoicesDb[(size_t) choice]);

        std::vector<double> frequencies;
        std::vector<float> drawnDb;
        for (size_t i = 0; i < graph.totalCurve.size(); i += pointStep)
        {
            const auto db = plot.gainAt (graph.totalCurve[i]);
            if (db < shownAboveDb)
                continue;
            // Inverts the logarithmic axis from 20 Hz to 20 kHz, with curve points 1.5 pixels
            // apart. Halfway across the plot this gives 20 * sqrt(1000), about 632 Hz. If the
            // graph's point spacing changes, this factor must follow.
            frequencies.push_back (20.0 * std::pow (1000.0, 1.5 * (double) i / plot.width));
            drawnDb.push_back (db);
        }
        // Stops a case from passing on a handful of points when most of its curve lies below
        // shownAboveDb.
        ASSERT_GT (frequencies.size(), 15u) << c.what;

        const auto measured = measuredGainsDb (*processor, frequencies, c.sampleRate);
        for (size_t n = 0; n < frequencies.size(); ++n)
            EXPECT_NEAR (measured[n], drawnDb[n], toleranceDb) << c.what << " at " << frequencies[n] << " Hz";
    }
}
