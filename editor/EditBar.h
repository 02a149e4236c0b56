#pragma once

#include "editor/SegmentedSwitch.h"
#include "editor/UndoArrowButton.h"
#include "processor/AbSlots.h"
#include "processor/EditHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The header's small row for the everyday workflow: undo, redo, the A/B switch and its copy action.
    It only calls the processor's history and slots, and shows their state at each tick. */
class EditBar : public juce::Component
{
public:
    EditBar (EditHistory& history, AbSlots& slots);

    void resized() override;

    /** Per editor tick: greys what there is nothing to do for and shows the active slot. */
    void refresh();

    /** Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo; false for any other key. */
    static bool handleKey (const juce::KeyPress& key, EditHistory& history);

    static constexpr int arrowWidth = 22, slotsWidth = 46, copyWidth = 42;
    static constexpr int arrowGap = 2, groupGap = 8, copyGap = 4;
    /** The row's size. */
    static constexpr int preferredWidth = 2 * arrowWidth + arrowGap + groupGap + slotsWidth + copyGap + copyWidth;
    static constexpr int preferredHeight = 20;

    UndoArrowButton undoButton { "undo", false };
    UndoArrowButton redoButton { "redo", true };
    SegmentedSwitch slotSwitch { { "A", "B" } }; // the lit letter is the slot you hear
    juce::ToggleButton copyButton { "copy" };     // drawn as the family's pill; it never stays on

private:
    EditHistory& history;
    AbSlots& slots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditBar)
};
