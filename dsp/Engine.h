#pragma once

#include "dsp/Cascade.h"
#include "dsp/Coeffs.h"
#include "dsp/DynamicDetector.h"
#include "dsp/FilterDesign.h"
#include "dsp/Settings.h"
#include "dsp/StereoPiece.h"

#include <array>
#include <atomic>
#include <limits>
#include <optional>

namespace lorvel
{
/** The static and dynamic equaliser: high-pass cascade, six bands, low-pass cascade. Audio thread
    only, except `dynGainDb`, which the graph reads.

    Coefficients glide, and dynamic bands measure and redesign, on a fixed grid of 32-sample pieces
    counted from `prepare` that runs on across blocks, so the output does not depend on how the host
    cuts its blocks. A dynamic band's measurement of one piece takes effect from the next grid point.
    The "out" gain is not applied here: the I/O stage applies it once. */
class Engine
{
public:
    static constexpr int pieceLength = 32;
    static constexpr int maxChannels = 2;

    /** Identity sections with cleared states and detectors; the grid restarts. */
    void prepare (double sampleRate);

    /** New targets from a snapshot (nothing to do when it equals the last one); current coefficients
        and states are left to glide. */
    void setSettings (const Settings& settings) noexcept;

    /** Forgets the audio in the filter states, keeping the curve and the dynamic bands' envelopes and
        gains, e.g. after a stretch in which `process` was not called. */
    void clearHistory() noexcept;

    /** Jumps every section to its target, e.g. for the first block after prepare. */
    void snapToTargets() noexcept;

    /** Filters the first two channels in place. */
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    /** The coefficients section `index` (in `Layout` order) is using now. */
    const Coeffs& currentCoeffs (int index) const noexcept { return sections[(size_t) index].current; }

    /** Current gain offset of each dynamic band in dB; 0 for a band that is not dynamic. */
    std::array<std::atomic<float>, numBands> dynGainDb {};

private:
    struct Section
    {
        double glide = 0.0;
        Coeffs current;
        Coeffs target;
        BiquadState state;
        bool active = false;
    };

    static constexpr int firstBandSection = 2 * numPassSections;

    /** Places in cascade order: the high-pass sections, the bands (a dynamic one with its detector
        before it), the low-pass sections; `first` to before `end`. */
    struct Positions
    {
        int first = 0;
        int end = 0;
    };

    static int sectionAt (int position) noexcept;
    /** Whether the place is a band that is dynamic (its detector runs there). */
    bool isDynamicAt (int position) const noexcept;
    /** Nothing at this place changes over a block: no glide, no dynamics, no change of activity. */
    bool isAtRest (int position) const noexcept;
    /** From the first place that is not at rest to the last; empty when every place is. */
    Positions movingPositions() const noexcept;
    /** Sections at identity (and done gliding) are skipped and their states cleared. */
    void updateActivity() noexcept;
    void startPiece() noexcept;
    void filterInStretches (float* const* channels, int numChannels, int numSamples, Positions positions) noexcept;
    void filterStretch (float* const* channels, int numChannels, int start, int numSamples, Positions positions) noexcept;
    int listStages (Positions positions, CascadeStage* stages) noexcept;
    void finishPiece() noexcept;
    Coeffs dynamicBandTarget (int band) noexcept;
    static bool isDynamic (const Band& band) noexcept;
    static bool needsFiltering (const Section& section) noexcept;

    double sampleRate = 44100.0;
    double glideNormal = 0.0;
    double glideFast = 0.0;
    std::array<Section, numLayoutSections> sections {};
    std::optional<Settings> applied; // the snapshot the targets were designed from
    std::array<Band, numBands> bands {};
    std::array<DynamicDetector, numBands> detectors {};
    std::array<design::BandShape, numBands> bandShapes {}; // of the dynamic bands

    /** A dynamic band's latest design: past its knee, or below it, a band keeps its gain piece after
        piece, and designing costs a pow. A NaN gain means nothing is designed yet for the shape. */
    struct DesignedGain
    {
        float gainDb = std::numeric_limits<float>::quiet_NaN();
        Coeffs coeffs;
    };
    std::array<DesignedGain, numBands> designedGains {};
    StereoPiece piece;
    int piecePosition = 0;
    bool anySectionActive = false;
    // A settled engine changes nothing until new targets arrive, so the check (every section's
    // glide and identity) is made once, not every block.
    bool knownSettled = false;
};
} // namespace lorvel
