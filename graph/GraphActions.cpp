#include "graph/LorvelGraph.h"

#include "graph/GestureText.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsReader.h"

// What a press, a strip item or a menu pick does to the parameters, and the audition request.
namespace
{
constexpr float shelfAboveHz = 9000.0f; // a new band above this starts as a high shelf
constexpr float shelfBelowHz = 120.0f;  // and below this as a low shelf
constexpr float passAuditionQ = 0.707f;

// The audition when nothing is auditioned.
constexpr float idleSoloHz = 1000.0f;
constexpr float idleSoloQ = 1.0f;
} // namespace

void LorvelGraph::beginDragging (int node)
{
    dragNode = node;
    for (const auto& id : dragIds (node))
        beginGesture (id);
}

int LorvelGraph::addBandAt (juce::Point<float> p, bool dynamic)
{
    int band = 0;
    while (band < lorvel::numBands && isOn (band))
        ++band;
    if (band == lorvel::numBands)
        return -1;

    const auto plot = axis();
    const auto freq = juce::jlimit (20.0f, 20000.0f, (float) plot.freqAt (p.x));
    const auto type = freq > shelfAboveHz   ? lorvel::highShelf
                      : freq < shelfBelowHz ? lorvel::lowShelf
                                            : lorvel::bell;
    const auto gain = dynamic ? 0.0f : juce::jlimit (-plot.range, plot.range, plot.gainAt (p.y));

    setWithGesture (lorvelparams::bandId (band, "type"), (float) type);
    setWithGesture (lorvelparams::bandId (band, "freq"), freq);
    setWithGesture (lorvelparams::bandId (band, "gain"), gain);
    setWithGesture (lorvelparams::bandId (band, "q"), 1.0f);
    // A slot freed by a removed dynamic band would hand its dynamics on; the range and timing stay as they were.
    setWithGesture (lorvelparams::bandId (band, "dynOn"), dynamic ? 1.0f : 0.0f);
    setWithGesture (lorvelparams::bandId (band, "on"), 1.0f);
    select (band);
    return band;
}

void LorvelGraph::applyAction (int node, int action)
{
    const auto ids = idsOf (node);
    if (action >= copyBandAction && action <= pasteAllAction)
        clipboardAction (node, action);
    else if (action == removeAction)
    {
        setOn (node, false);
        // A removed pass filter stays selected until the editor's timer notices it is off.
        if (isBand (node))
            select (-1);
        if (node == toolNode)
            toolNode = -1;
    }
    else if (action == dynamicAction)
    {
        toggleDynamic (node);
    }
    else if (action >= slopeActionBase)
    {
        if (! isBand (node) && ! ids.isEmpty())
            setWithGesture (ids[2], (float) (action - slopeActionBase));
    }
    else if (action >= typeActionBase)
    {
        if (isBand (node))
            setWithGesture (ids[4], (float) (action - typeActionBase));
    }
    repaint();
}

void LorvelGraph::toggleDynamic (int node)
{
    if (! isBand (node) || ! isOn (node))
        return;
    const auto id = lorvelparams::bandId (node, "dynOn");
    setWithGesture (id, lorvelparams::isOn (rawValue (id)) ? 0.0f : 1.0f);
    repaint();
}

void LorvelGraph::updateSolo()
{
    if (soloNode < 0)
        return;

    const auto ids = idsOf (soloNode);
    auto q = passAuditionQ;
    // A pass filter is heard by what it removes: the lows below a high-pass, the highs above a low-pass.
    auto mode = soloNode == highPassNode ? lorvel::SoloFilter::lowPass : lorvel::SoloFilter::highPass;
    if (isBand (soloNode))
    {
        q = rawValue (ids[3]);
        const auto type = juce::roundToInt (rawValue (ids[4]));
        mode = type == lorvel::lowShelf    ? lorvel::SoloFilter::lowPass
               : type == lorvel::highShelf ? lorvel::SoloFilter::highPass
                                           : lorvel::SoloFilter::bandPass;
    }
    processor.soloFreq.store (rawValue (ids[1]));
    processor.soloQ.store (q);
    processor.soloMode.store (mode);
}

juce::PopupMenu LorvelGraph::menuFor (int node) const
{
    const auto ids = idsOf (node);
    juce::PopupMenu menu;
    if (ids.isEmpty())
    {
        menu.addItem (copyAllAction, "Copy all settings");
        menu.addItem (pasteAllAction, "Paste all settings");
        return menu;
    }

    if (isBand (node))
    {
        const auto type = juce::roundToInt (rawValue (ids[4]));
        for (int t = 0; t < lorvelparams::numBandTypes; ++t)
            menu.addItem (typeActionBase + t, lorvelparams::bandTypeChoices()[t], true, type == t);
        menu.addSeparator();
        menu.addItem (dynamicAction, gesturetext::dynamicMenuItem(), true,
                      lorvelparams::isOn (rawValue (lorvelparams::bandId (node, "dynOn"))));
    }
    else
    {
        const auto slope = juce::roundToInt (rawValue (ids[2]));
        for (int s = 0; s < lorvelparams::numSlopes; ++s)
            menu.addItem (slopeActionBase + s, lorvelparams::slopeChoices()[s], true, slope == s);
        menu.addSeparator();
    }
    if (isBand (node))
    {
        menu.addItem (copyBandAction, "Copy band");
        menu.addItem (pasteBandAction, "Paste band");
        menu.addSeparator();
    }
    menu.addItem (removeAction, "Remove", true, false);
    return menu;
}

juce::PopupMenu::Options LorvelGraph::menuOptions()
{
    // The graph as target: the menu takes the window's scale and is dismissed when the graph goes.
    return juce::PopupMenu::Options().withTargetComponent (this).withMousePosition();
}

void LorvelGraph::showMenu (int node)
{
    // Without a display there is nowhere to put a menu.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;

    auto menu = menuFor (node);
    menu.setLookAndFeel (&getLookAndFeel()); // a menu is a window of its own: it takes no look from the graph unasked
    menu.showMenuAsync (menuOptions(), [graph = juce::Component::SafePointer<LorvelGraph> (this), node] (int result)
                        {
                            if (graph == nullptr)
                                return;
                            const EditHistory::ScopedAction action (graph->processor.history);
                            graph->applyAction (node, result); });
}

void LorvelGraph::endInteraction()
{
    endKeyRun();
    processor.soloFreq.store (idleSoloHz);
    processor.soloQ.store (idleSoloQ);
    processor.soloMode.store (lorvel::SoloFilter::off);
    soloNode = -1;
    pendingAdd = false;
    altPressNode = -1;
    newBand = false;

    if (rangeMode && isBand (dragNode))
        endGesture (lorvelparams::bandId (dragNode, "dynRange"));
    rangeMode = false;

    if (dragNode >= 0)
    {
        for (const auto& id : dragIds (dragNode))
            endGesture (id);
        dragNode = -1;
        repaint();
    }
    pressAction.reset();
}

void LorvelGraph::setWithGesture (const juce::String& id, float plainValue)
{
    beginGesture (id);
    setPlain (id, plainValue);
    endGesture (id);
}

juce::StringArray LorvelGraph::dragIds (int node) const
{
    // Everything a drag can move, never the switches, types or slopes: a band's on switch,
    // frequency, gain and Q, a pass filter's frequency.
    auto ids = idsOf (node);
    if (isBand (node))
        ids.removeRange (4, ids.size() - 4);
    else if (! ids.isEmpty())
        ids = juce::StringArray (ids[1]);
    return ids;
}
