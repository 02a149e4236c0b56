#include "graph/LorvelGraph.h"

#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsReader.h"

#include <cmath>
#include <utility>

// Pointer and wheel input: hover and strip, presses, drags, releases, double clicks and scrolling.
namespace
{
constexpr float dragThreshold = 4.0f; // px a press moves before it counts as a drag
constexpr float gainSnapDb = 0.5f;    // the step of a gain dragged with shift
constexpr float dynRangeLimitDb = 24.0f;

// Wheel: one slope step per 0.15 of travel, 12 dB of dynamic range or a factor e^1.5 of Q per unit.
constexpr float slopeWheelStep = 0.15f;
constexpr float dynRangePerWheel = 12.0f;
constexpr float qWheelExponent = 1.5f;
constexpr float minQ = 0.1f;
constexpr float maxQ = 18.0f;

/** Option (Alt) makes a press or drag work on the band's dynamics; so does the middle button, for
    window managers that keep Alt-drag to move windows. */
bool worksOnDynamics (const juce::ModifierKeys& mods)
{
    return mods.isAltDown() || mods.isMiddleButtonDown();
}
} // namespace

void LorvelGraph::mouseMove (const juce::MouseEvent& e)
{
    // The strip stays open while the pointer is anywhere on it.
    const auto strip = shownStrip();
    if (stripBox (strip).contains (e.position))
    {
        const auto item = stripItemAt (strip, e.position);
        if (item != hoverTool)
        {
            hoverTool = item;
            repaint();
        }
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        return;
    }

    if (std::exchange (hoverTool, -1) >= 0)
        repaint();
    const auto node = nodeAt (e.position);
    if (node == hoverNode && (node < 0) == (toolNode < 0))
        return;

    hoverNode = node;
    // An off band answers the pointer but shows no strip.
    toolNode = node >= 0 && isOn (node) ? node : -1;
    setMouseCursor (node >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void LorvelGraph::mouseExit (const juce::MouseEvent&)
{
    hoverNode = -1;
    toolNode = -1;
    hoverTool = -1;
    repaint();
}

void LorvelGraph::mouseDown (const juce::MouseEvent& e)
{
    endKeyRun();
    pressAction.emplace (processor.history);
    const auto p = e.position;
    const auto& mods = e.mods;
    pendingAdd = false;

    const auto strip = shownStrip();
    if (! mods.isCtrlDown() && ! mods.isRightButtonDown() && stripBox (strip).contains (p))
    {
        const auto item = stripItemAt (strip, p);
        if (item >= 0)
        {
            const auto node = toolNode;
            select (node);
            applyAction (node, strip[(size_t) item].action);
        }
        return;
    }

    const auto node = nodeAt (p);
    if (mods.isCtrlDown() && node >= 0)
    {
        // Audition: only what the node works on is heard until the button comes up, dragging included.
        select (node);
        if (! isOn (node))
            setOn (node, true);
        soloNode = node;
        updateSolo();
        beginDragging (node);
        return;
    }

    if (mods.isRightButtonDown() || mods.isCtrlDown())
    {
        if (node >= 0)
            select (node);
        if (node >= 0 || axis().bounds().contains (p))
            showMenu (node);
        return;
    }

    const auto insidePlot = axis().bounds().contains (p);
    if (! worksOnDynamics (mods))
    {
        if (node >= 0)
        {
            select (node);
            // Pressing an off band's position switches the band back on where it was.
            if (! isOn (node))
                setOn (node, true);
            beginDragging (node);
        }
        else
        {
            select (-1);
            // A band is only made once the press moves, so a plain click on empty space just deselects.
            if (insidePlot)
            {
                pendingAdd = true;
                pressPos = p;
            }
        }
        return;
    }

    if (node < 0 && insidePlot)
    {
        const auto band = addBandAt (p, true);
        if (band >= 0)
        {
            newBand = true;
            beginDragging (band);
        }
    }
    else if (isBand (node))
    {
        // Still a click: the release flips the dynamic switch unless the press moves first.
        select (node);
        altPressNode = node;
        altPressPos = p;
        beginDragging (node);
    }
}

void LorvelGraph::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (pendingAdd && dragNode < 0)
    {
        if (p.getDistanceFrom (pressPos) < dragThreshold)
            return;
        pendingAdd = false;
        const auto band = addBandAt (pressPos, false);
        if (band < 0)
            return;
        newBand = true;
        beginDragging (band);
    }

    if (dragNode < 0)
        return;
    const auto node = dragNode;

    if (altPressNode >= 0)
    {
        if (p.getDistanceFrom (altPressPos) <= dragThreshold)
            return;
        altPressNode = -1;
    }

    // A band made by this very gesture is placed, not ranged, even with option held.
    const auto wantRange = worksOnDynamics (e.mods) && ! newBand;
    if (isBand (node) && wantRange != rangeMode)
        setRangeMode (node, wantRange, p.y);

    setFrequencyFromX (node, p.x);

    const auto plot = axis();
    if (isBand (node) && rangeMode)
    {
        const auto range = rangeStartValue + plot.gainAt (p.y) - plot.gainAt (rangeStartY);
        setPlain (lorvelparams::bandId (node, "dynRange"), juce::jlimit (-dynRangeLimitDb, dynRangeLimitDb, range));
    }
    else if (isBand (node) && juce::roundToInt (rawValue (lorvelparams::bandId (node, "type"))) != lorvel::notch)
    {
        auto gain = plot.gainAt (p.y);
        if (e.mods.isShiftDown())
            gain = std::round (gain / gainSnapDb) * gainSnapDb;
        setPlain (lorvelparams::bandId (node, "gain"), juce::jlimit (-plot.range, plot.range, gain));
    }

    updateSolo();
    repaint();
}

void LorvelGraph::mouseUp (const juce::MouseEvent&)
{
    // An option-click that never moved flips the band's dynamic switch.
    if (altPressNode >= 0)
        toggleDynamic (std::exchange (altPressNode, -1));
    endInteraction();
}

void LorvelGraph::mouseDoubleClick (const juce::MouseEvent& e)
{
    const EditHistory::ScopedAction action (processor.history);
    const auto node = nodeAt (e.position);
    if (isBand (node))
        applyAction (node, removeAction);
    else if (node >= 0)
        setOn (node, ! isOn (node));
    else if (axis().bounds().contains (e.position))
        addBandAt (e.position, false);
}

void LorvelGraph::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A held button means a drag holds its gestures open; a wheel change now would nest another.
    if (e.mods.isAnyMouseButtonDown())
        return;

    auto node = nodeAt (e.position);
    if (node < 0)
        node = selected;
    if (node < 0 || ! isOn (node))
        return;

    const EditHistory::ScopedAction action (processor.history);
    processor.history.continueRun (node);
    const auto dy = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    const auto ids = idsOf (node);
    if (! isBand (node))
    {
        // Small movements gather until they make a whole slope step.
        slopeWheel += dy;
        if (std::abs (slopeWheel) >= slopeWheelStep)
        {
            const auto slope = juce::roundToInt (rawValue (ids[2])) + (slopeWheel > 0.0f ? 1 : -1);
            setWithGesture (ids[2], (float) juce::jlimit (0, lorvelparams::numSlopes - 1, slope));
            slopeWheel = 0.0f;
        }
    }
    else if (e.mods.isAltDown())
    {
        const auto dynOnId = lorvelparams::bandId (node, "dynOn");
        if (! lorvelparams::isOn (rawValue (dynOnId)))
            setWithGesture (dynOnId, 1.0f);
        const auto rangeId = lorvelparams::bandId (node, "dynRange");
        const auto range = rawValue (rangeId) + dynRangePerWheel * dy;
        setWithGesture (rangeId, juce::jlimit (-dynRangeLimitDb, dynRangeLimitDb, range));
    }
    else
    {
        // A multiplicative step, so Q moves evenly on a log scale.
        const auto q = rawValue (ids[3]) * std::exp (qWheelExponent * dy);
        setWithGesture (ids[3], juce::jlimit (minQ, maxQ, q));
    }
    repaint();
}

void LorvelGraph::setFrequencyFromX (int node, float x)
{
    const auto id = idsOf (node)[1];
    if (const auto* parameter = processor.state.getParameter (id))
        setPlain (id, parameter->getNormalisableRange().getRange().clipValue ((float) axis().freqAt (x)));
}

void LorvelGraph::setRangeMode (int band, bool on, float y)
{
    rangeMode = on;
    const auto rangeId = lorvelparams::bandId (band, "dynRange");
    if (! on)
    {
        endGesture (rangeId);
        return;
    }

    const auto dynOnId = lorvelparams::bandId (band, "dynOn");
    if (! lorvelparams::isOn (rawValue (dynOnId)))
        setWithGesture (dynOnId, 1.0f);
    beginGesture (rangeId);
    rangeStartY = y;
    rangeStartValue = rawValue (rangeId);
}
