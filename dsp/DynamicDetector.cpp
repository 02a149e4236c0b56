/*
 * Measures how loud one band's region is and turns that into a gain offset in dB. For each
 * stretch, startMeasuring lends out a band-pass stage and endMeasuring adds its sums of squares to
 * the running piece. finishPiece then takes the mean, moves the attack/release envelope towards it
 * and sends the result through the soft knee.
 */
#include "dsp/DynamicDetector.h"

#include "dsp/FilterDesign.h"
#include "dsp/Smoothstep.h"

#include <algorithm>
#include <cmath>

namespace lorvel
{
namespace
{
constexpr double minDetectorQ = 0.7;
constexpr double maxDetectorQ = 8.0;
constexpr double minTimeMs = 0.1;
constexpr double kneeWidthDb = 8.0;
} // namespace

// The band-pass design goes too, so setBand has to run again before the next measurement.
void DynamicDetector::reset() noexcept
{
    *this = DynamicDetector {};
}

void DynamicDetector::clearHistory() noexcept
{
    state = {};
    pieceSumOfSquares = 0.0;
    pieceValues = 0;
}

void DynamicDetector::setBand (double sampleRate, const Band& band) noexcept
{
    coeffs = design::bandPass (sampleRate, band.freq, std::clamp ((double) band.q, minDetectorQ, maxDetectorQ));
}

CascadeStage DynamicDetector::startMeasuring() noexcept
{
    // Zeroed per stretch because endMeasuring adds the whole sum to the piece.
    stretchSquares[0] = stretchSquares[1] = 0.0;
    return { &coeffs, &state, stretchSquares };
}

void DynamicDetector::endMeasuring (int numChannels, int numSamples) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
        pieceSumOfSquares += stretchSquares[ch];
    // Both channels count: 2 channels of 32 samples give 64 values, so the power is a mean over
    // both.
    pieceValues += numChannels * numSamples;
}

float DynamicDetector::finishPiece (double sampleRate, const Band& band, int pieceLength) noexcept
{
    // A piece without values counts as silence and lets the envelope fall.
    const auto power = pieceValues > 0 ? pieceSumOfSquares / pieceValues : 0.0;
    pieceSumOfSquares = 0.0;
    pieceValues = 0;

    const auto k = power > env ? attackKeep.get (band.dynAttack, sampleRate, pieceLength)
                               : releaseKeep.get (band.dynRelease, sampleRate, pieceLength);
    env += (1.0 - k) * (power - env);

    offset = offsetForLevel (kneeLevelDb (env + envelopeFloor, band.dynThresh), band.dynThresh, band.dynRange);
    return offset;
}

double DynamicDetector::kneeLevelDb (double power, float thresholdDb) noexcept
{
    // The NaN in fresh edges equals nothing, so the first call works them out.
    if (! (thresholdDb == knee.thresholdDb))
    {
        // A relative margin of 1e-9 in power is 4e-9 dB, many orders beyond log10's rounding.
        constexpr double margin = 1.0e-9;
        knee = { thresholdDb, std::pow (10.0, (thresholdDb - kneeWidthDb / 2.0) / 10.0) * (1.0 - margin),
                 std::pow (10.0, (thresholdDb + kneeWidthDb / 2.0) / 10.0) * (1.0 + margin) };
    }

    if (power >= knee.aboveTop)
        return thresholdDb + kneeWidthDb; // full range, as every level above the knee
    if (power <= knee.belowBottom)
        return thresholdDb - kneeWidthDb; // no offset, as every level below it
    return 10.0 * std::log10 (power);
}

double DynamicDetector::PieceKeep::get (double timeMsNow, double sampleRateNow, int pieceLengthNow) noexcept
{
    if (timeMsNow != timeMs || sampleRateNow != sampleRate || pieceLengthNow != pieceLength)
    {
        timeMs = timeMsNow;
        sampleRate = sampleRateNow;
        pieceLength = pieceLengthNow;
        const auto tau = std::max (timeMs, minTimeMs) * 0.001;
        // For example 10 ms at 48 kHz with 32 samples: exp (-32 / 480) keeps about 0.936.
        keep = std::exp (-pieceLength / (sampleRate * tau));
    }
    return keep;
}

float DynamicDetector::offsetForLevel (double levelDb, float thresholdDb, float rangeDb) noexcept
{
    // A level right at the threshold gives x = 4 / 8 = 0.5.
    const auto x = std::clamp ((levelDb - (thresholdDb - kneeWidthDb / 2.0)) / kneeWidthDb, 0.0, 1.0);
    return (float) (rangeDb * smoothstep (x));
}
} // namespace lorvel
