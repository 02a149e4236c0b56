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
} // namespace

void Engine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    glideNormal = glideFactor (sampleRate, glideNormalSeconds);
    glideFast = glideFactor (sampleRate, glideFastSeconds);

    for (auto& section : sections)
    {
        section = Section {};
        section.glide = glideNormal;
    }

    for (auto& detector : detectors)
        detector.reset();

    for (auto& gain : dynGainDb)
        gain.store (0.0f, std::memory_order_relaxed);

    bands = {};
    applied.reset();
    piecePosition = 0;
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
    return ! (isIdentity (section.target, identityTolerance) && isIdentity (section.current, identityTolerance));
}

bool Engine::isDynamic (const Band& band) noexcept
{
    return band.on && band.dynOn && band.type != notch;
}

Coeffs Engine::dynamicBandTarget (int band) noexcept
{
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

    const auto layout = layoutFor (settings, sampleRate);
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
            designedGains[(size_t) i] = {};
            // Until its next measurement the band keeps the offset it has reached.
            section.target = dynamicBandTarget (i);
        }
        else
        {
            section.glide = glideNormal;
            detector.reset();
            dynGainDb[(size_t) i].store (0.0f, std::memory_order_relaxed);
        }
    }
}

void Engine::snapToTargets() noexcept
{
    for (auto& section : sections)
        section.current = section.target;
    updateActivity();
}

bool Engine::isSettled() const noexcept
{
    // A glide that is down to its last ulp leaves `current` where it is: that counts as settled.
    const auto glideIsStill = [] (const Section& s)
    {
        auto c = s.current;
        glideCoeffs (c, s.target, s.glide);
        return c.b0 == s.current.b0 && c.b1 == s.current.b1 && c.b2 == s.current.b2 && c.a1 == s.current.a1 && c.a2 == s.current.a2;
    };

    return std::none_of (bands.begin(), bands.end(), isDynamic)
        && std::all_of (sections.begin(), sections.end(), [&] (const Section& s)
                        { return glideIsStill (s) && s.active == needsFiltering (s); });
}

void Engine::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    const auto channelsUsed = std::clamp (numChannels, 0, maxChannels);

    // When no grid point would change anything (every glide at rest, no band dynamic), the block
    // may run in longer stretches (fewer wave ramps) with the very same result.
    const auto settled = isSettled();

    for (int done = 0; done < numSamples;)
    {
        if (piecePosition == 0 && ! settled)
            startPiece();

        const auto longest = settled ? StereoPiece::capacity : pieceLength - piecePosition;
        const auto length = std::min (longest, numSamples - done);
        filterPiece (channels, channelsUsed, done, length);
        done += length;
        piecePosition = (piecePosition + length) % pieceLength;

        if (piecePosition == 0 && ! settled)
            finishPiece();
    }
}

void Engine::updateActivity() noexcept
{
    anySectionActive = false;
    for (auto& section : sections)
    {
        section.active = needsFiltering (section);
        if (! section.active)
        {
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
    updateActivity();
}

void Engine::filterPiece (float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    // With no channels a dynamic band measures silence: its piece stays empty.
    const auto anyDynamic = std::any_of (bands.begin(), bands.end(), isDynamic);
    if (! (anySectionActive || anyDynamic) || numChannels == 0)
        return;

    piece.length = numSamples;
    for (int i = 0; i < numSamples; ++i)
    {
        piece.pairs[2 * i] = channels[0][start + i];
        piece.pairs[2 * i + 1] = numChannels > 1 ? channels[1][start + i] : 0.0f;
    }

    runSections (numChannels);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            channels[ch][start + i] = (float) piece.pairs[2 * i + ch];
}

void Engine::runSections (int numChannels) noexcept
{
    CascadeStage stages[maxCascadeStages];
    int numStages = 0;

    const auto addSection = [&] (int index)
    {
        auto& section = sections[(size_t) index];
        if (section.active)
            stages[numStages++] = { &section.current, &section.state };
    };

    for (int i = 0; i < numPassSections; ++i)
        addSection (i);

    for (int band = 0; band < numBands; ++band)
    {
        if (isDynamic (bands[(size_t) band]))
            stages[numStages++] = detectors[(size_t) band].startMeasuring();
        addSection (firstBandSection + band);
    }

    for (int i = firstLowPassSection; i < firstLowPassSection + numPassSections; ++i)
        addSection (i);

    runCascade (stages, numStages, piece);

    for (int band = 0; band < numBands; ++band)
        if (isDynamic (bands[(size_t) band]))
            detectors[(size_t) band].endMeasuring (numChannels, piece.length);
}

void Engine::finishPiece() noexcept
{
    for (int band = 0; band < numBands; ++band)
    {
        if (! isDynamic (bands[(size_t) band]))
            continue;

        const auto offset = detectors[(size_t) band].finishPiece (sampleRate, bands[(size_t) band], pieceLength);
        dynGainDb[(size_t) band].store (offset, std::memory_order_relaxed);
        sections[(size_t) (firstBandSection + band)].target = dynamicBandTarget (band);
    }
}
} // namespace lorvel
