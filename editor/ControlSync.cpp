#include "editor/LorvelEditor.h"

#include "processor/PluginProcessor.h"

namespace
{
/** The raw value of a choice parameter as an index within 0 to last; 0 for an unknown ID. */
int choiceIndex (juce::AudioProcessorValueTreeState& state, const char* id, int last)
{
    const auto* raw = state.getRawParameterValue (id);
    return raw != nullptr ? juce::jlimit (0, last, juce::roundToInt (raw->load())) : 0;
}

void showChoice (SegmentedSwitch& control, int index)
{
    if (control.selected != index)
    {
        control.selected = index;
        control.repaint();
    }
}
} // namespace

void LorvelEditor::selectionChanged()
{
    // The band card re-ranges its knobs for the new selection here (with the band card's issue).
    syncControls();
    resized();
    repaint();
}

void LorvelEditor::syncControls()
{
    syncing = true;

    // The suppressor's knobs and the selected band's dynamic knobs, the card's dynamic form and the
    // suppressor card's enabling follow their parameters here (with the band and suppressor cards' issues).

    showChoice (rangeSwitch, choiceIndex (processor.state, "range", 3));
    showChoice (spectrumSwitch, choiceIndex (processor.state, "spectrum", 2));

    // The selected band's or pass filter's knobs, toggle and switches follow here (with the band card's issue).

    syncing = false;
}

void LorvelEditor::timerCallback()
{
    const auto dark = processor.themeState().isDark();
    if (dark != look.dark)
    {
        look.setDark (dark);
        sendLookAndFeelChange();
    }

    syncControls();

    // The graph's read-out of the knob under the mouse, and clearing a pass filter's selection when it
    // is switched off, come here (with the band card's issue).

    graph.refresh();

    // A dynamic band's card repaints here so that "gain moved" follows the music (with the band card's issue).
}
