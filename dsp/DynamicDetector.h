#pragma once

#include "dsp/Cascade.h"
#include "dsp/Coeffs.h"
#include "dsp/Settings.h"
#include "dsp/StereoPiece.h"

#include <limits>

namespace lorvel
{
/** The level detector and gain computer of one dynamic band. It measures the mean-square level of
    the band region over each grid piece (both channels linked) and turns it into a gain offset. */
class DynamicDetector
{
public:
    /** Back to silence: no offset, envelope at the floor, states and the running piece cleared. */
    void reset() noexcept;

    /** Forgets the audio in the band-pass and the running piece; the envelope and offset stay. */
    void clearHistory() noexcept;

    /** Designs the detector band-pass for `band`; the envelope and states carry over. */
    void setBand (double sampleRate, const Band& band) noexcept;

    /** The measuring cascade stage for the next stretch of samples, and its hand-back once the
        cascade has run: adds the first `numChannels` channels of the stretch to the running piece. */
    CascadeStage startMeasuring() noexcept;
    void endMeasuring (int numChannels, int numSamples) noexcept;

    /** Ends the running piece of `pieceLength` samples: moves the envelope and returns the new offset in dB. */
    float finishPiece (double sampleRate, const Band& band, int pieceLength) noexcept;

    float offsetDb() const noexcept { return offset; }

    /** The soft-knee gain computer: 0 dB up to 4 dB below the threshold, `range` from 4 dB above it. */
    static float offsetForLevel (double levelDb, float thresholdDb, float rangeDb) noexcept;

    /** The level the gain computer needs for a mean-square `power`: 10·log10 (power), except clearly
        outside the knee, where every level gives the same offset and a stand-in saves the logarithm. */
    double kneeLevelDb (double power, float thresholdDb) noexcept;

private:
    static constexpr double envelopeFloor = 1e-12;

    /** How much of the envelope a piece keeps for one time constant, worked out again only when the
        time, the rate or the piece length changes: the exp is otherwise paid every piece. */
    struct PieceKeep
    {
        double timeMs = -1.0;
        double sampleRate = 0.0;
        int pieceLength = 0;
        double keep = 0.0;

        double get (double timeMsNow, double sampleRateNow, int pieceLengthNow) noexcept;
    };

    Coeffs coeffs;
    BiquadState state;
    alignas (16) double stretchSquares[2] {};
    PieceKeep attackKeep, releaseKeep;

    /** The knee's edges as powers, widened by far more than the logarithm's rounding, for the
        threshold they were worked out for. */
    struct KneeEdges
    {
        float thresholdDb = std::numeric_limits<float>::quiet_NaN();
        double belowBottom = 0.0;
        double aboveTop = 0.0;
    } knee;
    double env = envelopeFloor;
    float offset = 0.0f;

    double pieceSumOfSquares = 0.0;
    int pieceValues = 0;
};
} // namespace lorvel
