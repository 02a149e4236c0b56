#include "graph/LorvelGraph.h"

#include "graph/DisplayLines.h"
#include "processor/PluginProcessor.h"

namespace
{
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
    if (points != lineCount)
    {
        lineCount = points;
        inputLine.assign ((size_t) points, displaylines::noData);
        outputLine.assign ((size_t) points, displaylines::noData);
    }

    const auto mode = juce::roundToInt (rawValue ("spectrum"));
    const auto binHz = processor.chainSampleRate.load (std::memory_order_relaxed) / SpectrumAnalyzer::frameSize;
    const auto update = [&] (bool output, std::vector<float>& raw, std::vector<float>& line)
    {
        processor.getSpectrum (output, raw);
        displaylines::followSpectrum (line, lineTargets.spectrum (raw, plot, binHz, points));
    };

    if (mode > spectrumOff)
        update (true, outputRaw, outputLine);
    else
        std::fill (outputLine.begin(), outputLine.end(), displaylines::noData);

    if (mode >= inputAndOutput)
        update (false, inputRaw, inputLine);
    else
        std::fill (inputLine.begin(), inputLine.end(), displaylines::noData);
}

void LorvelGraph::refresh()
{
    refreshSpectrum();

    // The suppressor does not run in live mode, so there is nothing to show then.
    showReduction = rawValue ("supOn") > 0.5f && rawValue ("live") < 0.5f;
    if (reduction.size() != (size_t) lineCount)
        reduction.assign ((size_t) lineCount, 0.0f);

    if (! showReduction)
        std::fill (reduction.begin(), reduction.end(), 0.0f);
    else
    {
        const auto& suppressor = processor.getSuppressor();
        const auto active = processor.supActive.load (std::memory_order_relaxed);
        reductionRaw.resize ((size_t) LorvelProcessor::Suppressor::numBins);
        for (size_t k = 0; k < reductionRaw.size(); ++k)
            reductionRaw[k] = active ? suppressor.reductionDbAt ((int) k) : 0.0f;

        const auto binHz = processor.chainSampleRate.load (std::memory_order_relaxed) / LorvelProcessor::Suppressor::frameSize;
        displaylines::followReduction (reduction, lineTargets.reduction (reductionRaw, axis(), binHz, lineCount));
    }

    if (needsRepaint())
        repaint();
}

bool LorvelGraph::needsRepaint() const
{
    if (firstPaint || juce::roundToInt (rawValue ("spectrum")) > spectrumOff || showReduction)
        return true;

    const auto s = effectiveSettings();
    for (const auto& band : s.bands)
        if (band.on && band.dynOn)
            return true;

    return keyOf (s, rangeChoice(), selected) != curveKey;
}
