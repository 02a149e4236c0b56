/*
 * Filters audio in place through a cascade of sections whose coefficients move only at grid
 * points. setSettings designs the targets; process then repeats startPiece (glide one step),
 * filterStretch (run cascade and detectors) and finishPiece (turn the measurements into new band
 * targets). After prepare, settings have to be set again, and snapToTargets can skip the first
 * glide. The flag knownSettled lets an engine with nothing left to move bypass the piece loop, so
 * whatever changes a target from outside that loop has to clear it.
 */
#include "dsp/Engine.h"

#include "dsp/Cascade.h"
#include "dsp/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace lorvel
{
namespace
{
constexpr double glideNormalSeconds = 0.015;
constexpr double glideFastSeconds = 0.002;
constexpr double identityTolerance = 1e-9;

// Processing order over the `Layout` order: high-pass, bands, low-pass.
constexpr int firstLowPassSection = numPassSections;

double glideFactor (double sampleRate, double timeConstantSeconds)
{
    // At 48 kHz, 15 ms is 720 samples, so a piece covers 1 - exp (-32 / 720), about 4.3 % of the
    // remaining distance; 2 ms gives about 28 %.
    return 1.0 - std::exp (-Engine::pieceLength / (timeConstantSeconds * sampleRate));
}

void glide (double& value, double target, double factor) noexcept
{
    value += (target - value) * factor;
}

void glideCoeffs (Coeffs& c, const Coeffs& t, double factor) noexcept
{
    glide (c.b0, t.b0, factor);
    glide (c.b1, t.b1, factor);
    glide (c.b2, t.b2, factor);
    glide (c.a1, t.a1, factor);
    glide (c.a2, t.a2, factor);
}

/** A glide that is down to its last ulp leaves `current` where it is: that counts as still. */
bool glideIsStill (const Coeffs& current, const Coeffs& target, double factor) noexcept
{
    // Tries one step on a copy. Comparing with the target instead might never succeed, as rounding
    // can stop a glide just short of it.
    auto c = current;
    glideCoeffs (c, target, factor);
    return c.b0 == current.b0 && c.b1 == current.b1 && c.b2 == current.b2 && c.a1 == current.a1 && c.a2 == current.a2;
}
} // namespace

void Engine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    glideNormal = glideFactor (sampleRate, glideNormalSeconds);
    glideFast = glideFactor (sampleRate, glideFastSeconds);

    for (auto& section : sections)
    {
        section = Section {};
        // A default section has a glide of 0 and would never move.
        section.glide = glideNormal;
    }

    for (auto& detector : detectors)
        detector.reset();

    for (auto& gain : dynGainDb)
        gain.store (0.0f, std::memory_order_relaxed);

    bands = {};
    // Without this, equal settings at a new sample rate would be skipped and keep the old design.
    applied.reset();
    piecePosition = 0;
    anySectionActive = knownSettled = false;
}

void Engine::clearHistory() noexcept
{
    for (auto& section : sections)
        section.state = {};

    // The dynamic bands keep the gain they had reached, so waking does not bump the level while
    // they would attack again.
    for (auto& detector : detectors)
        detector.clearHistory();
}

bool Engine::needsFiltering (const Section& section) noexcept
{
    // Both have to be identity: a section on its way to identity must go on filtering until it
    // arrives, and one leaving it must start at once.
    return ! (isIdentity (section.target, identityTolerance) && isIdentity (section.current, identityTolerance));
}

bool Engine::isDynamic (const Band& band) noexcept
{
    // A notch is left out because its design ignores the gain, so an offset would change nothing.
    return band.on && band.dynOn && band.type != notch;
}

Coeffs Engine::dynamicBandTarget (int band) noexcept
{
    // The offset adds to the static gain: 3 dB with an offset of -2 dB is designed as 1 dB.
    const auto gainDb = bands[(size_t) band].gain + detectors[(size_t) band].offsetDb();
    auto& designed = designedGains[(size_t) band];
    if (! (gainDb == designed.gainDb))
        designed = { gainDb, bandShapes[(size_t) band].withGain (gainDb) };
    return designed.coeffs;
}

void Engine::setSettings (const Settings& settings) noexcept
{
    // The snapshot comes every block and rarely changes; designing the curve again costs trig.
    if (applied == settings)
        return;
    applied = settings;
    // Otherwise process would skip the piece loop and the new targets would never be reached.
    knownSettled = false;

    const auto layout = layoutFor (settings, sampleRate);
    // This gives dynamic bands their static gain for now; the loop below replaces it with a target
    // that includes the offset.
    for (int i = 0; i < numLayoutSections; ++i)
        sections[(size_t) i].target = layout.section (i);

    bands = settings.bands;

    for (int i = 0; i < numBands; ++i)
    {
        auto& section = sections[(size_t) (firstBandSection + i)];
        auto& detector = detectors[(size_t) i];
        const auto& band = bands[(size_t) i];

        if (isDynamic (band))
        {
            section.glide = glideFast;
            detector.setBand (sampleRate, band);
            bandShapes[(size_t) i] = design::BandShape (sampleRate, band);
            // The stored coefficients belong to the old shape, so they must go even if the gain
            // stays the same.
            designedGains[(size_t) i] = {};
            // Until its next measurement the band keeps the offset it has reached.
            section.target = dynamicBandTarget (i);
        }
        else
        {
            section.glide = glideNormal;
            // A band made dynamic again later starts without an old offset.
            detector.reset();
            dynGainDb[(size_t) i].store (0.0f, std::memory_order_relaxed);
        }
    }
}

void Engine::snapToTargets() noexcept
{
    for (auto& section : sections)
        section.current = section.target;
    // The active flags must follow the jump, or listStages would leave out sections that now have
    // to filter.
    updateActivity();
    knownSettled = false;
}

int Engine::sectionAt (int position) noexcept
{
    // Sections are stored as high-pass, low-pass, bands, but run with the bands in the middle.
    // Position numPassSections is thus the first band, stored at 2 * numPassSections.
    if (position < numPassSections)
        return position;
    if (position < numPassSections + numBands)
        return firstBandSection + position - numPassSections;
    return firstLowPassSection + position - numPassSections - numBands;
}

bool Engine::isDynamicAt (int position) const noexcept
{
    const auto band = position - numPassSections;
    return band >= 0 && band < numBands && isDynamic (bands[(size_t) band]);
}

bool Engine::isAtRest (int position) const noexcept
{
    // A dynamic band has to measure every piece, so while there is one the engine never counts as
    // settled.
    if (isDynamicAt (position))
        return false;

    const auto& s = sections[(size_t) sectionAt (position)];
    // The second test catches a section that has just reached identity but is still marked active:
    // it needs one more startPiece to be switched off.
    return glideIsStill (s.current, s.target, s.glide) && s.active == needsFiltering (s);
}

Engine::Positions Engine::movingPositions() const noexcept
{
    int first = 0;
    while (first < numLayoutSections && isAtRest (first))
        ++first;
    if (first == numLayoutSections)
        return {};

    auto end = numLayoutSections;
    // No lower bound is needed, as the loop stops at `first` at the latest.
    while (isAtRest (end - 1))
        --end;
    return { first, end };
}

void Engine::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    const auto channelsUsed = std::clamp (numChannels, 0, maxChannels);
    // One range serves the whole block: targets change during it only for dynamic bands, and those
    // are always inside the range.
    const auto moving = knownSettled ? Positions {} : movingPositions();
    knownSettled = moving.first == moving.end;

    // What is at rest over the whole block before and after the places that move (all of it, once
    // settled) runs in long stretches, with fewer wave ramps: each section still takes the very
    // samples and coefficients it would take piece by piece.
    filterInStretches (channels, channelsUsed, numSamples, { 0, moving.first });

    for (int done = 0; done < numSamples && ! knownSettled;)
    {
        if (piecePosition == 0)
            startPiece();

        // Stops at the grid point or the block's end. Starting at position 20, a block of 100
        // samples runs as 12, 32, 32 and 24.
        const auto length = std::min (pieceLength - piecePosition, numSamples - done);
        filterStretch (channels, channelsUsed, done, length, moving);
        done += length;
        piecePosition = (piecePosition + length) % pieceLength;

        if (piecePosition == 0)
            finishPiece();
    }
    // The grid moves on even when the loop is skipped, so later glides start at the same points
    // whatever the block sizes.
    if (knownSettled)
        piecePosition = (piecePosition + numSamples) % pieceLength;

    // Once settled, `moving` is { 0, 0 } and this call runs the whole cascade. It must come last,
    // because these places take the output of the moving ones.
    filterInStretches (channels, channelsUsed, numSamples, { moving.end, numLayoutSections });
}

void Engine::updateActivity() noexcept
{
    anySectionActive = false;
    for (auto& section : sections)
    {
        section.active = needsFiltering (section);
        if (! section.active)
        {
            // Drops the tiny remainder within the tolerance; with its state cleared too, the
            // section later starts afresh instead of from old audio.
            section.current = section.target;
            section.state = BiquadState {};
        }
        anySectionActive = anySectionActive || section.active;
    }
}

void Engine::startPiece() noexcept
{
    for (auto& section : sections)
        glideCoeffs (section.current, section.target, section.glide);
    // Has to follow the glide, since the flags depend on the coefficients this piece will use.
    updateActivity();
}

void Engine::filterInStretches (float* const* channels, int numChannels, int numSamples, Positions positions) noexcept
{
    for (int done = 0; done < numSamples; done += StereoPiece::capacity)
        filterStretch (channels, numChannels, done, std::min (StereoPiece::capacity, numSamples - done), positions);
}

void Engine::filterStretch (float* const* channels, int numChannels, int start, int numSamples, Positions positions) noexcept
{
    // With no channels a dynamic band measures silence: its piece stays empty. A settled engine has
    // no dynamic band, so with no section active there is nothing to run.
    if (numChannels == 0 || (knownSettled && ! anySectionActive))
        return;

    CascadeStage stages[maxCascadeStages];
    const auto numStages = listStages (positions, stages);
    // No measurement is lost here, because a dynamic band always lists its detector stage.
    if (numStages == 0)
        return;

    piece.length = numSamples;
    for (int i = 0; i < numSamples; ++i)
    {
        piece.pairs[2 * i] = channels[0][start + i];
        // Mono fills the second half of each pair with silence, which is neither written back nor
        // measured.
        piece.pairs[2 * i + 1] = numChannels > 1 ? channels[1][start + i] : 0.0f;
    }

    runCascade (stages, numStages, piece);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            channels[ch][start + i] = (float) piece.pairs[2 * i + ch];

    // Must cover the same positions as listStages, so that each detector started there gets its
    // stretch back.
    for (int position = positions.first; position < positions.end; ++position)
        if (isDynamicAt (position))
            detectors[(size_t) (position - numPassSections)].endMeasuring (numChannels, numSamples);
}

int Engine::listStages (Positions positions, CascadeStage* stages) noexcept
{
    int numStages = 0;
    for (int position = positions.first; position < positions.end; ++position)
    {
        // Placed ahead of the band's own filter, the detector hears the signal before this band's
        // gain, which therefore cannot feed back into its own level. It runs even while the filter
        // is at identity.
        if (isDynamicAt (position))
            stages[numStages++] = detectors[(size_t) (position - numPassSections)].startMeasuring();

        auto& section = sections[(size_t) sectionAt (position)];
        if (section.active)
            stages[numStages++] = { &section.current, &section.state };
    }
    return numStages;
}

void Engine::finishPiece() noexcept
{
    for (int band = 0; band < numBands; ++band)
    {
        if (! isDynamic (bands[(size_t) band]))
            continue;

        // A band made dynamic in mid-piece has measured fewer samples, but the detector divides by
        // the number of values it took.
        const auto offset = detectors[(size_t) band].finishPiece (sampleRate, bands[(size_t) band], pieceLength);
        dynGainDb[(size_t) band].store (offset, std::memory_order_relaxed);
        // The next startPiece begins the glide to this target.
        sections[(size_t) (firstBandSection + band)].target = dynamicBandTarget (band);
    }
}
} // namespace lorvel
