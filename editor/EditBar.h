#pragma once

#include "processor/AbSlots.h"
#include "processor/EditHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The header's small row for the everyday workflow: undo, redo, the A/B switch and its copy
    action. It only calls the processor's history and slots, and shows their state at each tick. */
class EditBar : public juce::Component
{
public:
    EditBar (EditHistory& history, AbSlots& slots);

    void resized() override;

    /** Per editor tick: greys what there is nothing to do for and shows the active slot. */
    void refresh();

    /** Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo; false for any other key. */
    static bool handleKey (const juce::KeyPress& key, EditHistory& history);

    static constexpr int buttonWidth = 28, copyWidth = 42, gap = 2;
    /** The width the row needs. */
    static constexpr int preferredWidth = 3 * (buttonWidth + gap) + copyWidth;

    juce::TextButton undoButton { juce::String::charToString (0x21b6) };
    juce::TextButton redoButton { juce::String::charToString (0x21b7) };
    juce::TextButton slotButton { "A" };
    juce::TextButton copyButton { "copy" };

private:
    EditHistory& history;
    AbSlots& slots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditBar)
};
