/*
 * Moves the spectrum lines and the reduction curtain one step towards the newest levels per
 * refresh, then asks for a repaint only if a hash of the visible picture has changed.
 * refreshSpectrum has to run first because it sets lineCount, which sizes the reduction. The
 * settled flags skip work once a line has reached its target, so whatever changes a target or
 * wipes a line must also clear its flag.
 */
#include "graph/LorvelGraph.h"

#include "graph/DisplayLines.h"
#include "graph/FloatHash.h"
#include "graph/GraphStyle.h"
#include "processor/PluginProcessor.h"

namespace
{
// The order of the values matters: refreshSpectrum compares the mode with > and >=, so each higher
// mode includes the lines of the one below.
enum SpectrumMode
{
    spectrumOff = 0,
    outputOnly = 1,
    inputAndOutput = 2
};
} // namespace

void LorvelGraph::refreshSpectrum()
{
    const auto plot = axis();
    const auto points = displaylines::pointCount (plot);
    const auto binHz = processor.chainSampleRate.load (std::memory_order_relaxed) / SpectrumAnalyzer::frameSize;
    const auto newCount = points != lineCount;
    // A different point count makes the old levels belong to other positions, so both lines start
    // again from noData.
    if (newCount)
    {
        lineCount = points;
        inputLine.assign ((size_t) points, displaylines::noData);
        outputLine.assign ((size_t) points, displaylines::noData);
    }
    // Each point's span follows the plot's width and the bins the sample rate.
    if (newCount || plot.width != linesWidth || binHz != linesBinHz)
    {
        // When only the width or bin spacing changes, the lines keep their levels and move on from
        // there to the new targets.
        linesWidth = plot.width;
        linesBinHz = binHz;
        inputSpectrum.settled = outputSpectrum.settled = reductionSettled = false;
    }

    const auto mode = juce::roundToInt (lorvelparams::load (spectrumMode));
    // getSpectrum stands left of the || so that it runs on every update; with the operands
    // swapped, an unsettled line would never fetch new levels. followSpectrum returns true while
    // the line still moves, hence the negation.
    const auto update = [&] (bool output, std::vector<float>& raw, std::vector<float>& line, LineSource& source)
    {
        // The same levels and a line that has reached them: nothing left to compute.
        if (processor.getSpectrum (output, raw, source.version) || ! source.settled)
            source.settled = ! displaylines::followSpectrum (line, lineTargets.spectrum (raw, plot, binHz, points));
    };
    // Clearing the flag makes the line be computed when the mode comes back, even if the levels
    // have not changed meanwhile.
    const auto clear = [] (std::vector<float>& line, LineSource& source)
    {
        std::fill (line.begin(), line.end(), displaylines::noData);
        source.settled = false;
    };

    if (mode > spectrumOff)
        update (true, outputRaw, outputLine, outputSpectrum);
    else
        clear (outputLine, outputSpectrum);

    if (mode >= inputAndOutput)
        update (false, inputRaw, inputLine, inputSpectrum);
    else
        clear (inputLine, inputSpectrum);
}

void LorvelGraph::refresh()
{
    refreshSpectrum();

    // The suppressor does not run in live mode, so there is nothing to show then.
    showReduction = lorvelparams::load (suppressorOn) > 0.5f && lorvelparams::load (liveOn) < 0.5f;
    if (reduction.size() != (size_t) lineCount)
    {
        reduction.assign ((size_t) lineCount, 0.0f);
        reductionSettled = false;
    }

    if (! showReduction)
    {
        std::fill (reduction.begin(), reduction.end(), 0.0f);
        reductionSettled = false;
    }
    else
    {
        const auto& suppressor = processor.getSuppressor();
        const auto active = processor.supActive.load (std::memory_order_relaxed);
        // Has to be read before the resize, which would hide that the buffer was not yet filled.
        auto fresh = reductionRaw.size() != (size_t) LorvelProcessor::Suppressor::numBins;
        reductionRaw.resize ((size_t) LorvelProcessor::Suppressor::numBins);
        for (size_t k = 0; k < reductionRaw.size(); ++k)
        {
            // An inactive suppressor counts as 0 dB, so the curtain moves back to rest and does
            // not freeze at its last gains.
            const auto db = active ? suppressor.reductionDbAt ((int) k) : 0.0f;
            fresh = fresh || db != reductionRaw[k];
            reductionRaw[k] = db;
        }

        // The same gains and a curtain that has reached them: nothing left to compute.
        if (fresh || ! reductionSettled)
        {
            const auto binHz = processor.chainSampleRate.load (std::memory_order_relaxed) / LorvelProcessor::Suppressor::frameSize;
            reductionSettled = ! displaylines::followReduction (reduction, lineTargets.reduction (reductionRaw, axis(), binHz, lineCount));
        }
    }

    // Painting is the costly part, so a tick asks for it only when the picture would change.
    const auto key = shownKey();
    // firstPaint forces the first repaint, when drawnKey does not yet stand for a painted picture.
    if (firstPaint || key != drawnKey)
    {
        drawnKey = key;
        repaint();
    }
}

std::uint64_t LorvelGraph::shownKey()
{
    // The renderer places edges at 1/256 px, so finer movement draws the same picture.
    constexpr float subPixels = 256.0f;
    FloatHash h;
    // A y of 10.001 gives 2560, the same as 10.0, while 10.003 gives 2561 and counts as a change.
    const auto addY = [&h] (float y) { h.add (juce::roundToInt (y * subPixels)); };

    const auto plot = axis();
    const auto statics = settingsReader.read();
    h.add (keyOf (statics, rangeChoice(), selected));
    for (const auto& band : statics.bands)
    {
        h.add (band.dynOn);
        h.add (band.dynRange);
    }

    // The curves must be brought up to date before they are hashed, or the key would describe the
    // previous picture.
    updateCurves (effectiveSettings());
    for (const auto* curve : { &totalCurve, &bandCurve })
    {
        // The size marks where each curve ends, so points cannot pass from one curve to the next
        // unnoticed.
        h.add ((int) curve->size());
        for (const auto y : *curve)
            addY (y);
    }

    for (const auto* line : { &inputLine, &outputLine })
    {
        // The first point decides for the whole line. A hidden line adds only false, so its
        // movement causes no repaint.
        const auto drawn = ! line->empty() && line->front() >= graphstyle::noDataBelow;
        h.add (drawn);
        if (drawn)
            for (const auto db : *line)
                addY (graphstyle::spectrumHeight (db) * plot.height);
    }

    h.add (showReduction);
    if (showReduction)
    {
        auto deepest = 0.0f;
        for (const auto db : reduction)
        {
            addY (graphstyle::curtainDepth (db) * graphstyle::curtainLength (plot.height));
            deepest = std::min (deepest, db);
        }
        // Hashes the deepest reduction in tenths: -3.14 dB gives -31. The idle value 1 cannot
        // clash with a reading, because deepest is never above 0.
        h.add (deepest < graphstyle::idleBelowDb ? juce::roundToInt (deepest * 10.0f) : 1);
    }
    return h.hash;
}
