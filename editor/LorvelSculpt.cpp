/*
 * Turns the mouse on the strip into changes of the sensitivity parameters. A press or drag picks
 * the nearest point, and paintAt maps the mouse's height to dB and writes it, opening one change
 * gesture for each point the drag reaches and noting it in `touched`. Release, a double-click or
 * destruction closes those gestures. A control-press also starts an audition through the
 * processor's solo atomics. Nothing is stored here as the truth: refresh reads the values back
 * from the parameters.
 */
#include "editor/LorvelSculpt.h"

#include "dsp/SoloFilter.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
constexpr float lowestHz = 20.0f, axisRatio = 1000.0f; // 20 Hz to 20 kHz
constexpr float pickDistance = 34.0f;                  // a point reacts to the mouse nearer than this
constexpr float snapDb = 1.0f;                         // values this close to 0 dB land on it
constexpr float auditionQ = 1.2f;
} // namespace

LorvelSculpt::LorvelSculpt (LorvelProcessor& processorToUse)
    : processor (processorToUse)
{
    // The pointers are looked up once, so read() can run at every refresh without a search by ID.
    // The loop must finish before read(), which dereferences them all.
    for (size_t k = 0; k < rawPoints.size(); ++k)
        rawPoints[k] = processor.state.getRawParameterValue (lorvel::sensitivityParamId ((int) k));
    shownPoints = read();
}

void LorvelSculpt::refresh()
{
    const auto values = read();
    if (values != shownPoints)
    {
        shownPoints = values;
        repaint();
    }
}

LorvelSculpt::~LorvelSculpt()
{
    endAudition();
    endGestures();
}

float LorvelSculpt::plotWidth() const noexcept
{
    // The clamps give 0 instead of a negative width when the component is narrower than its
    // margins; frequencyAt relies on that to avoid dividing by zero.
    return juce::jmax (juce::jmax ((float) getWidth() - plotLeft, 0.0f) - plotRightMargin, 0.0f);
}

float LorvelSculpt::innerHeight() const noexcept
{
    return juce::jmax (juce::jmax ((float) getHeight() - topMargin, 0.0f) - bottomMargin, 0.0f);
}

float LorvelSculpt::frequencyAt (float x) const noexcept
{
    const auto plotW = plotWidth();
    // Equal distances are equal frequency ratios: half the plot width gives 20 * 1000^0.5, about
    // 632 Hz. pointX is the inverse.
    return plotW > 0.0f ? lowestHz * std::pow (axisRatio, (x - plotLeft) / plotW) : lowestHz;
}

float LorvelSculpt::pointX (int k) const noexcept
{
    return plotLeft + plotWidth() * std::log (lorvel::sensitivityFreqs[(size_t) k] / lowestHz) / std::log (axisRatio);
}

float LorvelSculpt::yFor (float db) const noexcept
{
    // Grows downwards with dB: at an inner height of 90, 0 dB lies at 12 + 24/36 * 90 = 72.
    return topMargin + (db - lowestDb) / (highestDb - lowestDb) * innerHeight();
}

int LorvelSculpt::nearest (juce::Point<float> p) const noexcept
{
    int closest = -1;
    auto closestDistance = pickDistance;
    for (int k = 0; k < lorvel::numSensitivityPoints; ++k)
    {
        const auto distance = std::abs (pointX (k) - p.x);
        if (distance < closestDistance)
        {
            closest = k;
            closestDistance = distance;
        }
    }
    return closest;
}

lorvel::SensitivityPoints LorvelSculpt::read() const noexcept
{
    lorvel::SensitivityPoints values {};
    for (size_t k = 0; k < values.size(); ++k)
        values[k] = rawPoints[k]->load();
    return values;
}

juce::RangedAudioParameter& LorvelSculpt::parameter (int k) const
{
    return *processor.state.getParameter (lorvel::sensitivityParamId (k));
}

void LorvelSculpt::mouseMove (const juce::MouseEvent& e)
{
    const auto k = nearest (e.position);
    if (k != hover)
    {
        hover = k;
        repaint();
    }
}

void LorvelSculpt::mouseExit (const juce::MouseEvent&)
{
    hover = -1;
    repaint();
}

void LorvelSculpt::mouseDown (const juce::MouseEvent& e)
{
    pressed = nearest (e.position);
    if (pressed >= 0 && e.mods.isCtrlDown())
        startAudition (pressed);
    // Must be reset before paintAt, which takes -1 as the start of a gesture. A plain click
    // already writes the height it lands on.
    lastPainted = -1;
    paintAt (e.position);
}

void LorvelSculpt::mouseDrag (const juce::MouseEvent& e)
{
    paintAt (e.position);
}

void LorvelSculpt::mouseUp (const juce::MouseEvent&)
{
    endAudition();
    endGestures();
    pressed = -1;
    repaint();
}

void LorvelSculpt::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The double-click's second press has opened a gesture on the point; each reset is a gesture of
    // its own, so that one is closed first rather than nested.
    endGestures();

    const auto k = nearest (e.position);
    if (k >= 0)
    {
        resetPoint (k);
        return;
    }
    // No point within reach, so the whole strip goes back to 0 dB, one gesture per point.
    for (int point = 0; point < lorvel::numSensitivityPoints; ++point)
        resetPoint (point);
}

void LorvelSculpt::paintAt (juce::Point<float> p)
{
    auto k = nearest (p);
    const auto innerH = innerHeight();
    if (k < 0 || innerH <= 0.0f)
        return;

    // The gesture's first paint goes to the point that was pressed.
    if (pressed >= 0 && lastPainted < 0)
        k = pressed;
    lastPainted = k;

    auto& point = parameter (k);
    // insert reports true only for a point new to this drag, so coming back to a point does not
    // begin a second gesture on it.
    if (touched.insert (k).second)
        point.beginChangeGesture();

    // The inverse of yFor, limited because a drag can leave the strip. At an inner height of 90, y
    // = 74 gives 62 * 36 / 90 - 24 = 0.8 dB, which then snaps to 0.
    auto db = juce::jlimit (lowestDb, highestDb, (p.y - topMargin) * (highestDb - lowestDb) / innerH + lowestDb);
    if (std::abs (db) <= snapDb)
        db = 0.0f;
    point.setValueNotifyingHost (point.convertTo0to1 (db));
    repaint();
}

void LorvelSculpt::resetPoint (int k)
{
    auto& point = parameter (k);
    point.beginChangeGesture();
    point.setValueNotifyingHost (point.convertTo0to1 (0.0f));
    point.endChangeGesture();
    repaint();
}

void LorvelSculpt::endGestures()
{
    // With nothing open this does nothing, so the release after a double-click can call it again.
    for (const auto k : touched)
        parameter (k).endChangeGesture();
    touched.clear();
}

void LorvelSculpt::startAudition (int k)
{
    // The audio thread reads the mode first, so frequency and Q are in place when it sees the mode.
    processor.soloFreq.store (lorvel::sensitivityFreqs[(size_t) k]);
    processor.soloQ.store (auditionQ);
    processor.soloMode.store (lorvel::SoloFilter::bandPass);
    soloing = true;
}

void LorvelSculpt::endAudition()
{
    // Every release and the destructor come through here; the flag keeps them from touching the
    // processor's solo values when this strip started no audition.
    if (! soloing)
        return;
    processor.soloFreq.store (1000.0f);
    processor.soloQ.store (1.0f);
    processor.soloMode.store (lorvel::SoloFilter::off);
    soloing = false;
}
