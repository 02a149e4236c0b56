#pragma once

#include "processor/AbSlots.h"
#include "processor/EditHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A small row for the everyday workflow: undo, redo, the A/B switch and its copy action. It
    only calls the processor's history and slots, and shows their state at each tick. */
class EditBar : public juce::Component
{
public:
    EditBar (EditHistory& history, AbSlots& slots);

    void resized() override;

    /** Per editor tick: greys what there is nothing to do for and shows the active slot. */
    void refresh();

    /** Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo; false for any other key. */
    static bool handleKey (const juce::KeyPress& key, EditHistory& history);

    static constexpr int historyWidth = 38, slotWidth = 28, copyWidth = 40, gap = 2;
    /** The width the row needs. */
    static constexpr int preferredWidth = 2 * historyWidth + slotWidth + copyWidth + 3 * gap;

    // Drawn as the family's pill buttons; none of them stays on.
    juce::ToggleButton undoButton { "undo" };
    juce::ToggleButton redoButton { "redo" };
    juce::ToggleButton slotButton { "A" };
    juce::ToggleButton copyButton { "copy" };

private:
    EditHistory& history;
    AbSlots& slots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditBar)
};
